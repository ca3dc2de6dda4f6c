pelomir_test(levels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelScriptsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MotionScriptsTest.cpp
  DEPS pelomir::levels pelomir::engine pelomir::ui pelomir::tween pelomir::input)
