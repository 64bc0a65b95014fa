# Runs the tool with a font file that does not exist and fails unless it stops with a
# non-zero exit and a message naming the file.
set(font "${WORK_DIR}/no-such-font.jhf")
execute_process(COMMAND "${DRAW_FRAMES}" "${font}" "${WORK_DIR}"
                RESULT_VARIABLE result ERROR_VARIABLE message)
if(result EQUAL 0)
  message(FATAL_ERROR "draw_frames succeeded without its font")
endif()
string(FIND "${message}" "no-such-font.jhf" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the message does not name the font: ${message}")
endif()
