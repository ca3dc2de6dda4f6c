pelomir_test(ingame_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResultMarksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TreasureTapGameTest.cpp
  DEPS pelomir::ingame_ui pelomir::appcommon)
