pelomir_test(levels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelScriptsTest.cpp
  DEPS pelomir::levels pelomir::engine pelomir::ui pelomir::tween)
