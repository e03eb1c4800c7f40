# Calculator modules of earlier periods for the driver's tests: shared objects named exactly
# <NAME>.so (no "lib" prefix) in one folder that the tests hand to the driver.
set(QUORVELIN_TEST_MODULES_DIR ${CMAKE_BINARY_DIR}/test-modules)

# quorvelin_test_module(target NAME source [subfolder])
function(quorvelin_test_module target name source)
  set(folder ${QUORVELIN_TEST_MODULES_DIR})
  if(ARGC GREATER 3)
    set(folder ${folder}/${ARGV3})
  endif()
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${folder})
  add_dependencies(quorvelin_tests ${target})
endfunction()

quorvelin_test_module(hhcal160_test_module HHCAL160
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal160_test_module.cpp)
quorvelin_test_module(hhcal152_without_entry_module HHCAL152
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal152_without_entry_module.cpp)
# Old code in its ways: keeps the claim in its own storage, faults, exits or hangs on request.
quorvelin_test_module(hhcal160_stand_in_module HHCAL160
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal160_stand_in_module.cpp stand-in)

target_compile_definitions(quorvelin_tests PRIVATE
  QUORVELIN_TEST_MODULES="${QUORVELIN_TEST_MODULES_DIR}"
  QUORVELIN_STAND_IN_MODULES="${QUORVELIN_TEST_MODULES_DIR}/stand-in")
