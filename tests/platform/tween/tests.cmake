pelomir_test(tween
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EaseTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TweenTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SequenceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TweenAnimationTest.cpp
  DEPS pelomir::tween nlohmann_json::nlohmann_json)
