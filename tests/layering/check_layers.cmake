# Fails when an include points up a floor. The floors of src/, from the ground up:
#   platform -> wiring -> document -> display -> text -> project -> device -> exchange -> app -> cli
# A file of src/<floor>/ may include its own floor and those below it; src/main.cpp is the top and is
# not checked. Includes of no floor (system and library headers) are not looked at.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_layers.cmake
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(floors platform wiring document display text project device exchange app cli)

set(violations "")
set(checked 0)
foreach(folder ${floors})
    list(FIND floors ${folder} own)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp
         ${SOURCE_DIR}/src/${folder}/*.inc)
    foreach(source ${sources})
        math(EXPR checked "${checked} + 1")
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]*)/.*" "\\1" target "${line}")
            list(FIND floors "${target}" theirs)
            if(theirs GREATER own)
                file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
                list(APPEND violations "${rel} (${folder}/) includes ${header} (${target}/)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "No sources of any floor under ${SOURCE_DIR}/src")
endif()
if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes that point up a floor:\n  ${text}")
endif()
message(STATUS "Layering: every include points down (${checked} files)")
