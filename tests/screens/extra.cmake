# The interactive program in a real terminal: tmux runs it detached at 80 x 24 and the script
# types claims and reads the screens back, one scenario a test.
foreach(scenario claim keys small signals hangup terminal problems advance tables)
  if(scenario STREQUAL "claim")
    set(name screens_end_to_end_tmux)
  else()
    set(name screens_end_to_end_tmux_${scenario})
  endif()
  add_test(NAME ${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/end_to_end_tmux.sh $<TARGET_FILE:quorvelin>
            ${CMAKE_CURRENT_BINARY_DIR}/end_to_end_tmux_${scenario} ${scenario})
  set_tests_properties(${name} PROPERTIES TIMEOUT 240
    ENVIRONMENT "QUORVELIN_FAULTY_READ=$<TARGET_FILE:quorvelin_faulty_read>")
endforeach()
