# The installation test runs `cmake --install` of this build tree into a temporary prefix.
target_compile_definitions(quorvelin_tests PRIVATE QUORVELIN_CMAKE_COMMAND="${CMAKE_COMMAND}")

# A stand-in C library call for the test of an output whose closing fails.
add_library(quorvelin_failing_close SHARED ${CMAKE_CURRENT_LIST_DIR}/preload/failing_close.cc)
target_link_libraries(quorvelin_failing_close PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(quorvelin_tests quorvelin_failing_close)
target_compile_definitions(quorvelin_tests PRIVATE
  QUORVELIN_FAILING_CLOSE="$<TARGET_FILE:quorvelin_failing_close>")

# A stand-in read for the tests of an input or a reference file whose reading fails or stalls.
add_library(quorvelin_faulty_read SHARED ${CMAKE_CURRENT_LIST_DIR}/preload/faulty_read.cc)
target_link_libraries(quorvelin_faulty_read PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(quorvelin_tests quorvelin_faulty_read)
target_compile_definitions(quorvelin_tests PRIVATE
  QUORVELIN_FAULTY_READ="$<TARGET_FILE:quorvelin_faulty_read>")

# The report pages in a real headless browser, against the built program.
add_test(NAME batch_report_browser
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/report_browser.py $<TARGET_FILE:quorvelin>
          ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/report.png)
set_tests_properties(batch_report_browser PROPERTIES TIMEOUT 120)
