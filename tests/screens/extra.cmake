# The interactive program in a real terminal: tmux runs it detached at 80 x 24 and the script
# types a claim and reads the screens back.
add_test(NAME screens_end_to_end_tmux
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/end_to_end_tmux.sh $<TARGET_FILE:quorvelin>
          ${CMAKE_CURRENT_BINARY_DIR}/end_to_end_tmux)
set_tests_properties(screens_end_to_end_tmux PROPERTIES TIMEOUT 240)
add_test(NAME screens_end_to_end_tmux_hangup
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/end_to_end_tmux.sh $<TARGET_FILE:quorvelin>
          ${CMAKE_CURRENT_BINARY_DIR}/end_to_end_tmux_hangup hangup)
set_tests_properties(screens_end_to_end_tmux_hangup PROPERTIES TIMEOUT 240)
