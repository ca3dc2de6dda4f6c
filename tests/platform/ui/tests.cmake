pelomir_test(ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RectTransformTest.cpp ${CMAKE_CURRENT_LIST_DIR}/EventSystemTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ImageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ScrollViewTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/InputFieldTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DeviceStripTest.cpp
  DEPS pelomir::ui)
