pelomir_test(rx
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObservableTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SubjectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/OperatorTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameSourceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MessageBrokerTest.cpp
  DEPS pelomir::rx)
pelomir_test(rx_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToMainThreadTest.cpp
  DEPS pelomir::rx
  LABELS threaded)
