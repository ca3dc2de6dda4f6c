pelomir_test(keycode_store
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreTest.cpp
  DEPS pelomir::server PostgreSQL::PostgreSQL
  LABELS threaded)
# The same binary beside a throw-away PostgreSQL server, for the PostgreSQL cases.
add_test(NAME keycode_store_postgres
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-postgres.sh $<TARGET_FILE:test_keycode_store> --gtest_brief=1
          --gtest_filter=*postgresql*)
set_tests_properties(keycode_store_postgres PROPERTIES TIMEOUT 300 LABELS "threaded")

pelomir_test(keycode_server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerTest.cpp
  DEPS pelomir::server pelomir::websocket
  LABELS threaded)
target_compile_definitions(test_keycode_server PRIVATE KEYCODE_SERVER="$<TARGET_FILE:keycode-server>")
add_dependencies(test_keycode_server keycode-server)

# The server process killed and stopped under load, on both stores.
pelomir_test(keycode_crash
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrashTest.cpp
  DEPS pelomir::server pelomir::wire PostgreSQL::PostgreSQL
  LABELS threaded)
target_compile_definitions(test_keycode_crash PRIVATE KEYCODE_SERVER="$<TARGET_FILE:keycode-server>")
add_dependencies(test_keycode_crash keycode-server)
add_test(NAME keycode_crash_postgres
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-postgres.sh $<TARGET_FILE:test_keycode_crash> --gtest_brief=1
          --gtest_filter=*postgresql*)
set_tests_properties(keycode_crash_postgres PROPERTIES TIMEOUT 300 LABELS "threaded")
