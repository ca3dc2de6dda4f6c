pelomir_bench(render SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp DEPS pelomir::appcommon pelomir::ui pelomir::testing)
