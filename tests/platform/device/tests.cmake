pelomir_test(device
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceInfoTest.cpp
  DEPS pelomir::device)
