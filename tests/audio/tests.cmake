pelomir_test(game_audio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VibrateControllerTest.cpp
  DEPS pelomir::game_audio pelomir::bridge)
