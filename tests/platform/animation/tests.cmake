pelomir_test(animation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationTest.cpp
  DEPS pelomir::animation nlohmann_json::nlohmann_json)
