pelomir_test(core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LifecycleTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HierarchyTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MathTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ReentrantListTest.cpp
  DEPS pelomir::core nlohmann_json::nlohmann_json)
