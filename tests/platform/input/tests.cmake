pelomir_test(input
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InputTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SensorsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GesturesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/InputScriptTest.cpp
  DEPS pelomir::input SDL2::SDL2 nlohmann_json::nlohmann_json)
