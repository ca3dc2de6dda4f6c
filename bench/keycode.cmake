pelomir_bench(keycode SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeycodeBench.cpp
  DEPS pelomir::server pelomir::wire pelomir::asio PostgreSQL::PostgreSQL)
