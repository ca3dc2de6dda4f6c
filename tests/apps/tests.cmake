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
# A load error ends the game with the error and exit code 1, whatever failed to load.
foreach(case IN ITEMS "template|--template;templates/no_such" "level|--level;level_999" "script|--script;scripts/no_such"
                      "script_file|--script;${CMAKE_CURRENT_LIST_DIR}/no_such.json")
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts name)
  add_test(NAME game_load_error_${name}
           COMMAND ${CMAKE_COMMAND} -DEXPECT_EXIT=1 -P ${CMAKE_CURRENT_LIST_DIR}/expect_exit.cmake
                   $<TARGET_FILE:pelomir> --headless ${parts} --data-dir ${CMAKE_BINARY_DIR}/test-data/load-error)
  set_tests_properties(game_load_error_${name} PROPERTIES
    ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()
# Hostile content packs written by the test, given to content-check and the game; the
# console of a normal run.
pelomir_test(programs SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramsTest.cpp DEPS)
target_compile_definitions(test_programs PRIVATE CONTENT_CHECK="$<TARGET_FILE:content-check>"
                           GAME="$<TARGET_FILE:pelomir>")
add_dependencies(test_programs content-check pelomir)
# A level's solution through the game's own flow: one PASS line, exit 0; a failing
# script: one FAIL line, exit 2.
add_test(NAME game_solves_a_level COMMAND pelomir --headless --level level_001 --solve --log-level off
         --data-dir ${CMAKE_BINARY_DIR}/test-data/solve)
set_tests_properties(game_solves_a_level PROPERTIES PASS_REGULAR_EXPRESSION "^PASS level_001 solution"
  ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
add_test(NAME game_reports_a_failing_script
         COMMAND ${CMAKE_COMMAND} -DEXPECT_EXIT=2 -P ${CMAKE_CURRENT_LIST_DIR}/expect_exit.cmake
                 $<TARGET_FILE:pelomir> --headless --script ${CMAKE_CURRENT_LIST_DIR}/level_001_not_solved.json
                 --data-dir ${CMAKE_BINARY_DIR}/test-data/solve-wrong)
set_tests_properties(game_reports_a_failing_script PROPERTIES
  ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
# Whole-game flows (tests/flows/*.json, scripts on the template "game"): played headless
# from the splash on a fresh data folder, as a player taps through the screens.
file(GLOB game_flows CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/flows/*.json)
foreach(flow IN LISTS game_flows)
  get_filename_component(name ${flow} NAME_WE)
  set(data ${CMAKE_BINARY_DIR}/test-data/flow-${name})
  add_test(NAME game_flow_${name}_fresh COMMAND ${CMAKE_COMMAND} -E rm -rf ${data})
  set_tests_properties(game_flow_${name}_fresh PROPERTIES FIXTURES_SETUP flow_${name})
  add_test(NAME game_flow_${name} COMMAND pelomir --headless --script ${flow} --data-dir ${data})
  set_tests_properties(game_flow_${name} PROPERTIES FIXTURES_REQUIRED flow_${name}
    ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()
