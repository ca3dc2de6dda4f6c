# Every third-party package comes from Debian; nothing is downloaded at build time.
find_package(Threads REQUIRED)
if(EMSCRIPTEN)
  # scripts/build-web copies Debian's header-only libraries into its sysroot, without
  # their package files.
  find_path(PELOMIR_WEB_INCLUDE nlohmann/json.hpp REQUIRED)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PELOMIR_WEB_INCLUDE})
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${PELOMIR_WEB_INCLUDE})
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(CLI11 REQUIRED)
endif()
find_package(spdlog REQUIRED)
find_package(OpenSSL 3 REQUIRED)
if(NOT EMSCRIPTEN)
  # The server's stores: not part of the browser build.
  find_package(SQLite3 REQUIRED)
  find_package(PostgreSQL)
endif()
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
if(EMSCRIPTEN AND NOT TARGET PNG::PNG)
  # The browser's SDL2_image decodes PNG with its built-in stb backend; its static package
  # file still asks for libpng.
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)
if(EMSCRIPTEN)
  # Routines resume each other by symmetric transfer, a tail call in WebAssembly.
  add_compile_options(-mtail-call)
  # The sysroot holds static builds, whose targets carry a -static suffix.
  foreach(lib SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer)
    if(NOT TARGET ${lib})
      add_library(${lib} INTERFACE IMPORTED)
      target_link_libraries(${lib} INTERFACE ${lib}-static)
    endif()
  endforeach()
endif()

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(pelomir_asio INTERFACE)
target_include_directories(pelomir_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(pelomir_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(pelomir_asio INTERFACE Threads::Threads)
add_library(pelomir::asio ALIAS pelomir_asio)
# Asio's handler recycling uses a thread fence that ThreadSanitizer cannot model; g++
# warns about it under -fsanitize=thread, which -Werror would turn into a failure.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
  target_compile_options(pelomir_asio INTERFACE -Wno-tsan)
endif()

# Header-only; only the native build speaks WebSocket through it (the page has the browser's).
if(NOT EMSCRIPTEN)
  find_path(WEBSOCKETPP_INCLUDE_DIR websocketpp/version.hpp REQUIRED)
  add_library(pelomir_websocketpp INTERFACE)
  target_include_directories(pelomir_websocketpp SYSTEM INTERFACE ${WEBSOCKETPP_INCLUDE_DIR})
  add_library(pelomir::websocketpp ALIAS pelomir_websocketpp)
endif()

if(PELOMIR_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PELOMIR_BENCH)
  find_package(benchmark REQUIRED)
endif()
