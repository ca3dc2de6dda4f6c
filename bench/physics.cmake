pelomir_bench(physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsBench.cpp DEPS pelomir::physics)
