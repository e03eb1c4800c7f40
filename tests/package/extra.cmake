# The manual page and the bash completion against the program's own --help, and what the
# completion offers.
add_test(NAME manual_and_completion_match_help
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/docs_match_help.sh $<TARGET_FILE:quorvelin>
          ${QUORVELIN_MANUAL} ${CMAKE_SOURCE_DIR}/packaging/quorvelin.bash-completion)
add_test(NAME bash_completion
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh
          ${CMAKE_SOURCE_DIR}/packaging/quorvelin.bash-completion)
