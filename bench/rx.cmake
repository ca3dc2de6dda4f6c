pelomir_bench(rx SOURCES ${CMAKE_CURRENT_LIST_DIR}/RxBench.cpp DEPS pelomir::rx)
pelomir_bench(tween SOURCES ${CMAKE_CURRENT_LIST_DIR}/TweenBench.cpp DEPS pelomir::tween)
