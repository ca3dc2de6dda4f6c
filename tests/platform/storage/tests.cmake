pelomir_test(storage
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerPrefsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ContainerFuzzTest.cpp
  DEPS pelomir::storage pelomir::device)
