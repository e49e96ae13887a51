# The platform's layers, bottom up: what each holds of platform/ (folders,
# or single files where parts that stand beside each other share a folder,
# as the presentations do), and the layers it builds on.  A file of a layer
# may include what its layer holds and what the layers under it hold,
# nothing else.  The build gives each layer an include root of just that
# (platform/CMakeLists.txt), and a test reads every file's includes against
# this table (tests/build/check_includes.cmake).  The API's headers
# (include/) lie under them all.
#
# Read by the build and, with cmake -P, by that test.

macro(tarvelin_layer name)
    cmake_parse_arguments(tarvelin_layer "" "" "HOLDS;ON" ${ARGN})
    list(APPEND TARVELIN_LAYERS ${name})
    set(TARVELIN_LAYER_${name}_HOLDS ${tarvelin_layer_HOLDS})
    set(TARVELIN_LAYER_${name}_ON ${tarvelin_layer_ON})
endmacro()

set(TARVELIN_LAYERS)
tarvelin_layer(support HOLDS support)
tarvelin_layer(gdi HOLDS gdi ON support)
tarvelin_layer(resources HOLDS resources ON support)
tarvelin_layer(user HOLDS user ON gdi resources)
tarvelin_layer(controls HOLDS controls ON user)
tarvelin_layer(toolhelp HOLDS toolhelp ON user)
# What the presentations share: how one is offered to the start-up code.
tarvelin_layer(presentation HOLDS presentation/presentation_option.h ON controls toolhelp)
tarvelin_layer(headless HOLDS presentation/headless.h presentation/headless.cpp ON presentation)
tarvelin_layer(terminal HOLDS presentation/terminal ON presentation)
tarvelin_layer(qt HOLDS presentation/qt ON presentation)
tarvelin_layer(startup HOLDS startup ON headless terminal qt)

# The layers `layer` sees: itself and every layer under it.
function(tarvelin_layer_sees layer out)
    set(seen ${layer})
    set(next ${TARVELIN_LAYER_${layer}_ON})
    while(next)
        list(POP_FRONT next below)
        if(NOT below IN_LIST seen)
            list(APPEND seen ${below})
            list(APPEND next ${TARVELIN_LAYER_${below}_ON})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# What `layer` sees of platform/: the folders and files its include root holds.
function(tarvelin_layer_holdings layer out)
    tarvelin_layer_sees(${layer} seen)
    set(holdings)
    foreach(each IN LISTS seen)
        list(APPEND holdings ${TARVELIN_LAYER_${each}_HOLDS})
    endforeach()
    set(${out} ${holdings} PARENT_SCOPE)
endfunction()

# The layer that holds `path` (relative to platform/), or "" for none.
function(tarvelin_layer_of path out)
    set(found "")
    set(longest 0)
    foreach(layer IN LISTS TARVELIN_LAYERS)
        foreach(held IN LISTS TARVELIN_LAYER_${layer}_HOLDS)
            string(FIND "${path}/" "${held}/" at)
            string(LENGTH "${held}" length)
            if(at EQUAL 0 AND length GREATER longest)
                set(found ${layer})
                set(longest ${length})
            endif()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()
