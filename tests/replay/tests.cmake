# Every level's solution and wrong-move scripts, replayed headless; new levels are
# found in content/levels/ at run time.
pelomir_test(replay
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelReplayTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SensorKeysTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MainSceneRebuildTest.cpp
  DEPS pelomir::appcommon pelomir::blocks pelomir::engine pelomir::save pelomir::ui pelomir::storage pelomir::input pelomir::game pelomir::assets pelomir::assetcatalog SDL2::SDL2 nlohmann_json::nlohmann_json)
