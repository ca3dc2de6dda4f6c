pelomir_test(festival
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FestivalManagerTest.cpp
  DEPS pelomir::festival pelomir::park pelomir::game pelomir::save pelomir::engine pelomir::storage pelomir::analytics
       pelomir::sdk pelomir::bridge pelomir::threading pelomir::gameui)
