# Warnings and sanitizers per target, behind named options. The warning flags are chosen per
# compiler; GCC's serve the MinGW cross build as well.
function(tarvelo_target_defaults target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8)
    if(TARVELO_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor)
    if(TARVELO_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(WIN32)
    # The wide-character calls are named explicitly; windows.h must not define min and max.
    target_compile_definitions(${target} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
  endif()
  if(TARVELO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TARVELO_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# One layer of the code: the static library tarvelo_<name> made of the folder <name>/, linking the
# layers below it (LINKS) and nothing above. Its own headers and those of the layers it links are
# reached as "<name>/File.h" and no others: each layer's include root holds only a link to its own
# folder, so an include that runs up the layers, or round in a circle, fails to compile.
# POSIX_SOURCES and WINDOWS_SOURCES are the platform halves; only one set is built.
function(tarvelo_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;POSIX_SOURCES;WINDOWS_SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(WIN32)
    list(APPEND sources ${ARG_WINDOWS_SOURCES})
  else()
    list(APPEND sources ${ARG_POSIX_SOURCES})
  endif()
  set(target tarvelo_${name})
  add_library(${target} STATIC ${sources})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  if(NOT EXISTS ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  tarvelo_target_defaults(${target})
endfunction()

# One GoogleTest executable per area: every *_test.cpp of tests/<area>/ goes in.
# LIBS names the layers under test (the shared fixtures bring the job layer and all below it).
function(tarvelo_add_test_area area)
  cmake_parse_arguments(ARG "" "TIMEOUT;FIXTURES" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  tarvelo_keep_platform_sources(sources)
  if(NOT sources)
    return()
  endif()
  set(exe tarvelo_tests_${area})
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} tarvelo_test_support GTest::gtest GTest::gtest_main)
  tarvelo_target_defaults(${exe})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Listed when ctest runs, through the emulator (Wine), so that building needs no Wine prefix.
    set(discovery_mode DISCOVERY_MODE PRE_TEST)
  endif()
  if(ARG_FIXTURES)
    # Peers that ctest starts before these tests and ends after them.
    set(fixtures FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  # LABELS before ENVIRONMENT: a second entry of the environment list spills out of its property
  # and would take what follows with it.
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 120 ${discovery_mode}
    PROPERTIES LABELS ${area} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}" ${fixtures})
endfunction()

# Drops from the list the sources of the other platform: files whose name ends in _posix (or
# _posix_test) are built everywhere but on Windows, those ending in _win (_win_test) only there.
function(tarvelo_keep_platform_sources list_var)
  set(kept)
  foreach(source IN LISTS ${list_var})
    get_filename_component(stem ${source} NAME_WE)
    if(WIN32 AND stem MATCHES "_posix(_test)?$")
      continue()
    elseif(NOT WIN32 AND stem MATCHES "_win(_test)?$")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()
