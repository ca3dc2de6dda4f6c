pelomir_test(time
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutineTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameLoopTest.cpp
  DEPS pelomir::time)
