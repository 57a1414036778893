# Makes PROGRAM's man page with help2man from its --help and --version, adds each sub-command's own
# --help for the programs that have sub-commands (COMMANDS, or "auto" to read them from --help),
# and compresses it as Debian keeps them.
# Run with -DPROGRAM= -DNAME= -DHELP2MAN= -DGZIP= -DINCLUDE= -DOUT= [-DCOMMANDS=a;b;c]
set(include_file ${INCLUDE})
set(commands ${COMMANDS})
if(COMMANDS STREQUAL "auto")
    # The sub-commands as the program's own --help lists them: "  name ARGS  what it does".
    execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc TIMEOUT 60)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NAME} --help failed (${rc})")
    endif()
    string(REGEX MATCHALL "\n  [a-z]+ " found "${help}")
    set(commands)
    foreach(entry ${found})
        string(STRIP "${entry}" entry)
        list(APPEND commands ${entry})
    endforeach()
    list(REMOVE_DUPLICATES commands)
endif()
if(commands)
    file(READ ${INCLUDE} base)
    set(text "${base}\n[COMMANDS]\n")
    foreach(command ${commands})
        execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc
                        TIMEOUT 60)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "${NAME} ${command} --help failed (${rc})")
        endif()
        # Roff: a leading dot or quote would start a request; backslashes escape.
        string(REPLACE "\\" "\\e" help "${help}")
        string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
        string(REGEX REPLACE "\n+$" "" help "${help}")
        string(APPEND text ".SS \"${command}\"\n.nf\n${help}\n.fi\n")
    endforeach()
    get_filename_component(out_dir ${OUT} DIRECTORY)
    set(include_file ${out_dir}/${NAME}.h2m)
    file(WRITE ${include_file} "${text}")
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
# No display is needed: --help and --version are answered before any window system is touched.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --include=${include_file}
                        --output=${OUT} ${PROGRAM}
                RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${NAME} (${rc})")
endif()
execute_process(COMMAND ${GZIP} -9nf ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${OUT}")
endif()
