pelomir_test(sdk
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainLoopDispatcherTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VorkanSdkTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ExampleSceneTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AndroidSDKUtilityTest.cpp
  DEPS pelomir::sdk pelomir::appcommon
  LABELS threaded)
