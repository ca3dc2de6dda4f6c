pelomir_test(gameui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelAnimationTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PanelQueueTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NoticePanelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RewardedVideoOverlayTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyPanelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsPanelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RedemptionPanelTest.cpp
  DEPS pelomir::gameui pelomir::appcommon pelomir::server nlohmann_json::nlohmann_json
  LABELS threaded)
pelomir_test(ingame_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResultMarksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HintTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BarTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FinishTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LevelFlowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TreasureTapGameTest.cpp
  DEPS pelomir::ingame_ui pelomir::appcommon)
pelomir_test(selection_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelSelectionTest.cpp
  DEPS pelomir::selection_ui pelomir::appcommon)
target_compile_definitions(test_gameui PRIVATE PELOMIR_KEYCODE_SERVER="$<TARGET_FILE:keycode-server>")
add_dependencies(test_gameui keycode-server)
