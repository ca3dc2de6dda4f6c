pelomir_test(park
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParkRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HangupManagerTest.cpp
  DEPS pelomir::park pelomir::game pelomir::save pelomir::engine pelomir::storage pelomir::analytics pelomir::sdk
       pelomir::bridge pelomir::threading)
# The park with the real content, drawn and tapped: its own binary so it runs beside the rest.
pelomir_test(park_scene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParkSceneTest.cpp
  DEPS pelomir::park pelomir::game pelomir::save pelomir::engine pelomir::storage pelomir::analytics pelomir::sdk
       pelomir::bridge pelomir::threading pelomir::appcommon pelomir::render)
