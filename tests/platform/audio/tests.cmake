pelomir_test(audio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioTest.cpp
  DEPS pelomir::audio)
