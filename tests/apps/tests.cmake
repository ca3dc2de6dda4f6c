# The programs themselves, as a user runs them.
add_test(NAME content_check COMMAND content-check --content ${PROJECT_SOURCE_DIR}/content)
add_test(NAME game_headless COMMAND pelomir --headless --frames 60 --template templates/examples/empty
         --data-dir ${CMAKE_BINARY_DIR}/test-data/headless)
set_tests_properties(game_headless content_check PROPERTIES
  ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
# A broken content pack is reported with file and path, and fails.
add_test(NAME content_check_reports_problems COMMAND content-check --content ${CMAKE_CURRENT_LIST_DIR}/bad_content)
set_tests_properties(content_check_reports_problems PROPERTIES
  PASS_REGULAR_EXPRESSION "templates/broken.json: root/components/0/type: unknown component type \"Missing\"")
