pelomir_bench(engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp DEPS pelomir::engine)
