# cmake -DSOURCE_DIR=... -P check_includes.cmake
#
# Reads the includes of every file of the platform and of the program, and
# fails, naming each, when one reaches a part that is not under the file's
# own: a layer above or beside it.  The platform's layers are those of
# platform/layers.cmake, the program's parts are below; every part sees the
# API (platform/include).  A platform file's include with ".." in it fails
# too, since it could reach past any include root, and so does a file that
# no part holds.
# It prints what each folder includes, so that the picture can be read off.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/platform/layers.cmake)

# One table for both, by paths from the top of the tree.
foreach(layer IN LISTS TARVELIN_LAYERS)
    list(TRANSFORM TARVELIN_LAYER_${layer}_HOLDS PREPEND platform/)
endforeach()
tarvelin_layer(api HOLDS platform/include)
# The program: its variables, which the comparison uses by design, the
# comparison, and the shell on both with the identifiers of its resources.
tarvelin_layer(program_globals HOLDS shell/globals.h shell/globals.cpp)
tarvelin_layer(program_compare HOLDS compare ON program_globals)
tarvelin_layer(program_resource_ids HOLDS resources/resource.h)
tarvelin_layer(program_shell HOLDS shell ON program_compare program_resource_ids)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
    ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
    ${SOURCE_DIR}/compare/*.h ${SOURCE_DIR}/compare/*.cpp
    ${SOURCE_DIR}/shell/*.h ${SOURCE_DIR}/shell/*.cpp
    ${SOURCE_DIR}/resources/resource.h)
list(SORT files)

# Where `name`, included from `file`, is found: beside the file, then in the
# API, the platform's folders and the program's, as the include roots and
# the program's include path find it; "" for a header from outside the tree.
function(resolve file name out)
    get_filename_component(folder ${file} DIRECTORY)
    foreach(candidate ${folder}/${name} platform/include/${name} platform/${name}
                      compare/${name} shell/${name} resources/${name})
        if(EXISTS ${SOURCE_DIR}/${candidate} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${candidate})
            cmake_path(NORMAL_PATH candidate)
            set(${out} ${candidate} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    # A platform header that is not there names its layer all the same.
    string(REGEX MATCH "^[^/]+" top "${name}")
    if(top AND IS_DIRECTORY ${SOURCE_DIR}/platform/${top} AND NOT top STREQUAL "include")
        set(${out} platform/${name} PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

set(climbs)
set(folders)
set(count 0)
foreach(file IN LISTS files)
    tarvelin_layer_of(${file} own)
    if(NOT own)
        list(APPEND climbs "${file}: in no layer of platform/layers.cmake")
        continue()
    endif()
    tarvelin_layer_sees(${own} sees)
    list(APPEND sees api)
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder IN_LIST folders)
        list(APPEND folders ${folder})
        set(reaches_${folder})
    endif()

    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            continue()
        endif()
        set(name ${CMAKE_MATCH_1})
        math(EXPR count "${count} + 1")
        if(file MATCHES "^platform/" AND name MATCHES "(^|/)\\.\\.(/|$)")
            list(APPEND climbs "${file} (${own}) includes \"${name}\": a path past its folder")
            continue()
        endif()
        resolve(${file} ${name} found)
        if(NOT found)
            continue()
        endif()
        tarvelin_layer_of(${found} theirs)
        if(NOT theirs)
            list(APPEND climbs "${file} (${own}) includes \"${name}\", which no layer holds")
        elseif(NOT theirs IN_LIST sees)
            list(APPEND climbs "${file} (${own}) includes \"${name}\" (${theirs}), which is not under it")
        endif()
        if(theirs AND NOT theirs STREQUAL own)
            list(APPEND reaches_${folder} ${theirs})
        endif()
    endforeach()
endforeach()

list(LENGTH files file_count)
message(STATUS "What each folder includes beyond itself (${file_count} files, ${count} includes):")
foreach(folder IN LISTS folders)
    list(REMOVE_DUPLICATES reaches_${folder})
    list(SORT reaches_${folder})
    list(JOIN reaches_${folder} " " reached)
    message(STATUS "  ${folder}: ${reached}")
endforeach()
if(climbs)
    list(LENGTH climbs climb_count)
    list(JOIN climbs "\n  " listed)
    message(FATAL_ERROR "${climb_count} includes reach a part that is not under the file's own:\n  ${listed}")
endif()
message(STATUS "No file includes a part above or beside its own.")
