# Makes PROGRAM's man page with help2man from its --help, adds each sub-command's own --help for the
# programs that have sub-commands (COMMANDS, or "auto" to read them from --help), and compresses it
# as Debian keeps them.
# Run with -DPROGRAM= -DNAME= -DVERSION= -DHELP2MAN= -DGZIP= -DINCLUDE= -DOUT= -DDATADIR= -DLIBDIR= -DDOCDIR=
#          [-DCOMMANDS=a;b;c|auto]
#
# The programs' help starts "usage: NAME ...", then what the program does, then its option lines
# ("  -x, --name VALUE  what it does"), then notes. help2man finds the synopsis only after "Usage:"
# and the options only after "Options:", so the help is rewritten into that shape (the synopsis
# first, the notes beside the description, the options under their heading) and handed to help2man
# through a script that prints it. The version is given as the bare VERSION: the man pages never
# carry a commit id, and the date is SOURCE_DATE_EPOCH's month when that is set.
cmake_minimum_required(VERSION 3.25)
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
# No display is needed: --help is answered before any window system is touched.
set(ENV{QT_QPA_PLATFORM} offscreen)

function(help_of args out_var)
    execute_process(COMMAND ${PROGRAM} ${args} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc TIMEOUT 60)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NAME} ${args} --help failed (${rc})")
    endif()
    set(${out_var} "${help}" PARENT_SCOPE)
endfunction()

# Roff: a leading dot or quote would start a request; backslashes escape.
function(roff_verbatim text out_var)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

help_of("" help)
# Plain string operations: a CMake list of the lines would join those with unmatched brackets.
string(REGEX MATCH "^usage: [^\n]*" usage "${help}")
if(NOT usage)
    message(FATAL_ERROR "${NAME} --help does not start with 'usage: '")
endif()
string(LENGTH "${usage}" length)
string(SUBSTRING "${help}" ${length} -1 rest)
string(REGEX REPLACE "^usage: " "Usage: " usage "${usage}")

# Split the rest: the text above the first option line, the option lines (with the lines that
# continue them), the notes below.
string(REGEX MATCH "\n  -[^\n]*\n(  [^\n]*\n)*" options "${rest}")
if(NOT options)
    message(FATAL_ERROR "${NAME} --help lists no options")
endif()
string(FIND "${rest}" "${options}" at)
string(LENGTH "${options}" length)
string(SUBSTRING "${rest}" 0 ${at} about)
math(EXPR after "${at} + ${length}")
string(SUBSTRING "${rest}" ${after} -1 notes)
string(REGEX REPLACE "^\n" "" about "${about}")
string(REGEX REPLACE "^\n" "" options "${options}")
# A heading of the program's own above its options; help2man's comes below.
string(REGEX REPLACE "\noptions:$" "" about "${about}")

# A program with sub-commands: one synopsis line per command, from the command's own usage line,
# and a COMMANDS section with each command's whole help.
set(include_text "")
file(READ ${INCLUDE} include_text)
string(REPLACE "@DATADIR@" "${DATADIR}" include_text "${include_text}")
string(REPLACE "@LIBDIR@" "${LIBDIR}" include_text "${include_text}")
string(REPLACE "@DOCDIR@" "${DOCDIR}" include_text "${include_text}")
set(commands ${COMMANDS})
if(COMMANDS STREQUAL "auto")
    # The sub-commands as the program's own --help lists them: "  name ARGS  what it does".
    string(REGEX MATCHALL "\n  [a-z]+ " found "\n${about}")
    set(commands)
    foreach(entry ${found})
        string(STRIP "${entry}" entry)
        list(APPEND commands ${entry})
    endforeach()
    list(REMOVE_DUPLICATES commands)
endif()
if(commands)
    # The summary list of the commands belongs to the COMMANDS section, not the description.
    string(REGEX REPLACE "\ncommands:\n(  [^\n]*\n)+" "\n" about "\n${about}")
    string(REGEX REPLACE "^\n" "" about "${about}")
    set(sections "")
    foreach(command ${commands})
        help_of("${command}" command_help)
        # The usage line with the lines that continue it, indented under it.
        string(REGEX MATCH "^usage: [^\n]*(\n       [^\n]*)*" command_usage "${command_help}")
        string(REGEX REPLACE "\n +" " " command_usage "${command_usage}")
        if(NOT command_usage)
            message(FATAL_ERROR "${NAME} ${command} --help does not start with 'usage: '")
        endif()
        string(REGEX REPLACE "^usage: " "" command_usage "${command_usage}")
        string(APPEND usage "\n  or:  ${command_usage}")
        roff_verbatim("${command_help}" command_help)
        string(APPEND sections ".SS \"${command}\"\n.nf\n${command_help}\n.fi\n")
    endforeach()
    # Above the exit status, where the include file has one.
    string(FIND "${include_text}" "\n[EXIT STATUS]" at)
    if(at LESS 0)
        string(APPEND include_text "\n[COMMANDS]\n${sections}")
    else()
        string(SUBSTRING "${include_text}" 0 ${at} head)
        string(SUBSTRING "${include_text}" ${at} -1 tail)
        set(include_text "${head}\n[COMMANDS]\n${sections}${tail}")
    endif()
endif()

set(rewritten "${usage}\n${about}\n\n")
if(notes)
    string(APPEND rewritten "${notes}\n\n")
endif()
string(APPEND rewritten "Options:\n${options}")
file(WRITE ${out_dir}/${NAME}.help "${rewritten}")
file(WRITE ${out_dir}/${NAME}.h2m "${include_text}")
# help2man names the page after the script, so the script has the program's name, in a folder
# of its own.
file(MAKE_DIRECTORY ${out_dir}/help)
file(WRITE ${out_dir}/help/${NAME} "#!/bin/sh\nexec cat '${out_dir}/${NAME}.help'\n")
file(CHMOD ${out_dir}/help/${NAME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

execute_process(COMMAND ${HELP2MAN} --no-info --section=1 "--version-string=${NAME} ${VERSION}"
                        --include=${out_dir}/${NAME}.h2m --output=${OUT} ${out_dir}/help/${NAME}
                RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${NAME} (${rc})")
endif()
execute_process(COMMAND ${GZIP} -9nf ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${OUT}")
endif()
