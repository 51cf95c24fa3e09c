# Compiles PROBE, a file that includes one header, with the include paths in FLAGS (what the
# sources of one library see). The build goes on only when the header is not found: the library
# cannot reach it. Touches STAMP then.
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only @${FLAGS} ${PROBE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(STRINGS ${PROBE} line LIMIT_COUNT 1)
string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" header "${line}")
if(status EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} reaches ${header}, which its layer must not see")
endif()
string(FIND "${out}" "${header}: No such file or directory" missing)
if(missing EQUAL -1)
  message(FATAL_ERROR "the check of ${LIBRARY} against ${header} failed otherwise:\n${out}")
endif()
file(TOUCH ${STAMP})
