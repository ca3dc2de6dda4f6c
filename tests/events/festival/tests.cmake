pelomir_test(festival
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FestivalManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FestivalPartsTest.cpp
  DEPS pelomir::festival pelomir::park pelomir::game pelomir::save pelomir::engine pelomir::storage pelomir::analytics
       pelomir::sdk pelomir::bridge pelomir::threading pelomir::gameui)
# The festival with the real content, drawn and tapped: its own binary so it runs beside the rest.
pelomir_test(festival_scene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FestivalSceneTest.cpp
  DEPS pelomir::festival pelomir::park pelomir::game pelomir::save pelomir::engine pelomir::storage pelomir::analytics
       pelomir::sdk pelomir::bridge pelomir::threading pelomir::appcommon pelomir::render)
