pelomir_test(language
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageTest.cpp
  DEPS pelomir::language)
