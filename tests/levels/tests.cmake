pelomir_test(levels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelScriptsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MotionScriptsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TiltAndContactScriptsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MiniGamesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PairAndMemoryGamesTest.cpp
  DEPS pelomir::levels pelomir::engine pelomir::ui pelomir::tween pelomir::blocks pelomir::physics pelomir::input pelomir::render)
