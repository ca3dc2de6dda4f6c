pelomir_test(physics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsTest.cpp
  DEPS pelomir::physics nlohmann_json::nlohmann_json)
