pelomir_test(crypto
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CryptoTest.cpp
  DEPS pelomir::crypto)
