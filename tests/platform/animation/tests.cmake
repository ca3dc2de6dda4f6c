pelomir_test(animation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationTest.cpp
  DEPS pelomir::animation nlohmann_json::nlohmann_json)
pelomir_test(animation_drawing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimatedDrawingTest.cpp
  DEPS pelomir::animation pelomir::ui pelomir::render)
