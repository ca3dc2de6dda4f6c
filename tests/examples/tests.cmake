pelomir_test(examples
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GalleryTest.cpp
  DEPS pelomir::appcommon pelomir::examples SDL2::SDL2 SDL2_image::SDL2_image)
# The reference screenshot lives beside the test; update it deliberately with
# PELOMIR_UPDATE_REFERENCE=1.
target_compile_definitions(test_examples PRIVATE PELOMIR_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}")
