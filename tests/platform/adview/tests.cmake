pelomir_test(adview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopSdkViewTest.cpp
  DEPS pelomir::adview pelomir::sdk
  LABELS threaded)
