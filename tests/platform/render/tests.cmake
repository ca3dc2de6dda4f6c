pelomir_test(render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TextLayoutTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RenderSystemTest.cpp
  DEPS pelomir::render SDL2::SDL2 SDL2_image::SDL2_image)
