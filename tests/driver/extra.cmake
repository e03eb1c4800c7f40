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

# A module whose library the loader cannot find: the library is built into a folder of its own
# and the module carries no path to it.
add_library(quorvelin_absent_library SHARED ${CMAKE_CURRENT_LIST_DIR}/modules/absent_library.cpp)
set_target_properties(quorvelin_absent_library PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/absent-library)
quorvelin_test_module(hhcal160_needs_absent_library HHCAL160
  ${CMAKE_CURRENT_LIST_DIR}/modules/hhcal160_needs_absent_library.cpp needs-absent-library)
target_link_libraries(hhcal160_needs_absent_library PRIVATE quorvelin_absent_library)
set_target_properties(hhcal160_needs_absent_library PROPERTIES SKIP_BUILD_RPATH TRUE)
target_compile_definitions(quorvelin_tests PRIVATE
  QUORVELIN_MODULE_NEEDS_ABSENT_LIBRARY="${QUORVELIN_TEST_MODULES_DIR}/needs-absent-library")
