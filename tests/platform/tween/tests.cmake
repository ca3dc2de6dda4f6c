pelomir_test(tween
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EaseTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TweenTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SequenceTest.cpp
  DEPS pelomir::tween)
