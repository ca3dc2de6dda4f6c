pelomir_test(threading
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DispatchQueueTest.cpp
  DEPS pelomir::threading
  LABELS threaded)
