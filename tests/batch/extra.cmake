# The installation test runs `cmake --install` of this build tree into a temporary prefix.
target_compile_definitions(quorvelin_tests PRIVATE QUORVELIN_CMAKE_COMMAND="${CMAKE_COMMAND}")
