pelomir_test(game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameAnalysisTest.cpp
  DEPS pelomir::game pelomir::device)
pelomir_test(game_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenFlowTest.cpp
  DEPS pelomir::game pelomir::appcommon pelomir::blocks pelomir::signin
  LABELS threaded)
