pelomir_test(signin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AttendanceTest.cpp
  DEPS pelomir::signin pelomir::gameui pelomir::appcommon nlohmann_json::nlohmann_json
  LABELS threaded)
