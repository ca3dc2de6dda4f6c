pelomir_bench(core SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreBench.cpp DEPS pelomir::time nlohmann_json::nlohmann_json)
