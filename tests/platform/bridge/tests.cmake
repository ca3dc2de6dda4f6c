pelomir_test(bridge
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JavaBridgeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DesktopSdkTest.cpp
  DEPS pelomir::bridge nlohmann_json::nlohmann_json
  LABELS threaded)
