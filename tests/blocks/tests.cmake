pelomir_test(blocks
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClickBlocksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TouchBlocksTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MotionBlocksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BlockContentChecksTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SensorBlocksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MiscBlocksTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LevelNotesTest.cpp
  DEPS pelomir::blocks pelomir::engine pelomir::ui pelomir::input pelomir::physics pelomir::language pelomir::device pelomir::tween pelomir::bridge pelomir::game pelomir::save pelomir::storage nlohmann_json::nlohmann_json)
