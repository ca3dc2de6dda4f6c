pelomir_bench(save SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveBench.cpp
  DEPS pelomir::save pelomir::storage pelomir::crypto pelomir::device nlohmann_json::nlohmann_json)
