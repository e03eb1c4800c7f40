# Calculator modules of earlier periods for the driver's tests: shared objects named exactly
# <NAME>.so (no "lib" prefix) in one folder that the tests hand to the driver.
set(QUORVELIN_TEST_MODULES_DIR ${CMAKE_BINARY_DIR}/test-modules)

function(quorvelin_test_module target name source)
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QUORVELIN_TEST_MODULES_DIR})
  add_dependencies(quorvelin_tests ${target})
endfunction()

quorvelin_test_module(hhcal160_test_module HHCAL160
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal160_test_module.cpp)
quorvelin_test_module(hhcal152_without_entry_module HHCAL152
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal152_without_entry_module.cpp)

target_compile_definitions(quorvelin_tests PRIVATE
  QUORVELIN_TEST_MODULES="${QUORVELIN_TEST_MODULES_DIR}")
