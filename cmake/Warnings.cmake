# Warnings for the project's own targets: call tarvelin_warnings(target).
function(tarvelin_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
    if(TARVELIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The program's own code (compare/, shell/) is written as a C-style Windows
# program: casts in the classic form are its idiom there.
function(tarvelin_program_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wimplicit-fallthrough)
    if(TARVELIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
