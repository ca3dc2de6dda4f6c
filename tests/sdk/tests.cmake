pelomir_test(sdk
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainLoopDispatcherTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VorkanSdkTest.cpp
  DEPS pelomir::sdk
  LABELS threaded)
