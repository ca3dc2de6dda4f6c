pelomir_test(input
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InputTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SensorsTest.cpp
  DEPS pelomir::input SDL2::SDL2)
