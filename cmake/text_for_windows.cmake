# Writes a text file as Windows readers expect it: each line ending in
# CR LF. With GROFF set, IN is a manual page, rendered as plain text first
# (no overstriking: a bullet reads "o").
#
#   cmake -DIN=page.1 -DOUT=page.txt [-DGROFF=groff] -P text_for_windows.cmake
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${IN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR errors)
    message(FATAL_ERROR "${GROFF} cannot render ${IN}: ${errors}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
