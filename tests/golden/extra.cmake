# Every output format of batch and the service against the outputs recorded before the formats
# were reworked, with the stated changes of form applied to the recording.
add_test(NAME golden_outputs
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/golden_outputs.py $<TARGET_FILE:quorvelin> check)
set_tests_properties(golden_outputs PROPERTIES TIMEOUT 600)
