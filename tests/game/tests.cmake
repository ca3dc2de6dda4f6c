pelomir_test(game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameAnalysisTest.cpp
  DEPS pelomir::game pelomir::device)
