# What the ZIP for Windows holds (`cpack` in the cross build's directory):
# the two editions at the top, beside the manual as plain text and a README
# for Windows users, and the examples. Every text file has CR LF line ends,
# as Notepad, `type` and `fc` expect, and as the editions write their own
# output, so an example's output compares byte for byte with its .out file.
find_program(QUIB_GROFF groff REQUIRED)
set(quib_package_texts ${CMAKE_BINARY_DIR}/windows-package)

set(quib_windows_texts)
function(quib_windows_text input output)
  cmake_parse_arguments(PARSE_ARGV 2 text "MANUAL" "" "")
  set(render)
  if(text_MANUAL)
    set(render -DGROFF=${QUIB_GROFF})
  endif()
  add_custom_command(OUTPUT ${quib_package_texts}/${output}
                     COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${quib_package_texts}/${output}
                             ${render} -P ${PROJECT_SOURCE_DIR}/cmake/text_for_windows.cmake
                     DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/text_for_windows.cmake
                     VERBATIM)
  set(quib_windows_texts ${quib_windows_texts} ${quib_package_texts}/${output} PARENT_SCOPE)
endfunction()

quib_windows_text(${PROJECT_SOURCE_DIR}/docs/quib.1 quib.txt MANUAL)
quib_windows_text(${PROJECT_SOURCE_DIR}/docs/README-windows.txt README.txt)
file(GLOB quib_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
foreach(example ${quib_examples})
  get_filename_component(name ${example} NAME)
  quib_windows_text(${example} examples/${name})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${quib_windows_texts})

install(TARGETS quib quibos2 RUNTIME DESTINATION .)
install(FILES ${quib_package_texts}/quib.txt ${quib_package_texts}/README.txt DESTINATION .)
install(DIRECTORY ${quib_package_texts}/examples/ DESTINATION examples)
