# pelomir_module(NAME SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# One static library per module: target pelomir_<name>, alias pelomir::<name>.
function(pelomir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # g++ 12 reports a false -Wrestrict on "literal" + std::string&& at -O2.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PELOMIR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(pelomir_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(pelomir_${name} STATIC ${M_SOURCES})
  add_library(pelomir::${name} ALIAS pelomir_${name})
  target_include_directories(pelomir_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pelomir_${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  pelomir_warnings(pelomir_${name})
endfunction()

# pelomir_test(NAME SOURCES ... DEPS ... [LABELS ...])
# One GoogleTest binary per module; ctest runs each binary as one test.
function(pelomir_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${T_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} pelomir::testing GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  pelomir_warnings(test_${name})
  add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "PELOMIR_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# pelomir_cold_sources(FILE ...): units run once at start-up, compiled at -O1 in the
# optimised builds. The command-line parser is a header-only template library whose
# optimisation costs more build time than it could ever save at run time.
function(pelomir_cold_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O1>")
endfunction()

# pelomir_bench(NAME SOURCES ... DEPS ...)
function(pelomir_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark)
  pelomir_warnings(bench_${name})
endfunction()
