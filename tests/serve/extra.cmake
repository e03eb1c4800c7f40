# The desk page in a real headless browser, against the built program; Debian's own Python,
# which has the selenium package.
add_test(NAME serve_desk_page_browser
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/desk_page_browser.py $<TARGET_FILE:quorvelin>
          ${CMAKE_BINARY_DIR}/desk-page.png)
set_tests_properties(serve_desk_page_browser PROPERTIES TIMEOUT 120)
