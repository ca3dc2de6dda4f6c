pelomir_test(device
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceInfoTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WebPageTest.cpp
  DEPS pelomir::device)
