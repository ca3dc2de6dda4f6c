pelomir_bench(game SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameBench.cpp DEPS pelomir::appcommon pelomir::game)
