pelomir_test(engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandHandlerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NodeControllerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/NodeContractsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/EngineTemplatesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/NodePointerTest.cpp
  DEPS pelomir::engine pelomir::storage pelomir::game_audio pelomir::ui nlohmann_json::nlohmann_json)
pelomir_test(outcome
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutcomeTest.cpp
  DEPS pelomir::engine pelomir::save pelomir::storage pelomir::ui pelomir::input)
