pelomir_test(keycode_wire
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WireTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RedeemTest.cpp
  DEPS pelomir::wire)
