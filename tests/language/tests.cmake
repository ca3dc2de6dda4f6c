pelomir_test(language
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MLT_TextApplierTest.cpp
  DEPS pelomir::language)
