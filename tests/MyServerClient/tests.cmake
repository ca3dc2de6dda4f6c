pelomir_test(keycode_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
  DEPS pelomir::MyServerClient pelomir::server pelomir::redeem pelomir::storage
  LABELS threaded)
target_compile_definitions(test_keycode_client PRIVATE PELOMIR_TEST_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
pelomir_test(keycode_redeem
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrantedCodesTest.cpp
  DEPS pelomir::redeem pelomir::save pelomir::storage pelomir::device pelomir::engine)
