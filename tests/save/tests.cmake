pelomir_test(save
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveHandlerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SaveValueFuzzTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SaveCrashTest.cpp
  DEPS pelomir::save pelomir::storage pelomir::crypto pelomir::device pelomir::engine)
