# The compile policy every target of the project takes by linking quarn_policy.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(quarn_policy INTERFACE)
target_compile_features(quarn_policy INTERFACE cxx_std_20)
target_compile_options(quarn_policy INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(quarn_policy INTERFACE
  QT_NO_KEYWORDS
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

option(QUARN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUARN_SANITIZE)
  target_compile_options(quarn_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quarn_policy INTERFACE -fsanitize=address,undefined)
endif()

option(QUARN_TSAN "Build with ThreadSanitizer (for the engine callback and event queue tests)" OFF)
if(QUARN_TSAN)
  target_compile_options(quarn_policy INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quarn_policy INTERFACE -fsanitize=thread)
endif()

# Coverage for libFuzzer on every target, with the sanitizers that turn a bad read into a crash.
# Clang only: the fuzz targets (tests/fuzz) build in a folder of their own (scripts/fuzz).
option(QUARN_FUZZ "Build the libFuzzer targets; every target gets fuzzer coverage and ASan/UBSan (clang)" OFF)
if(QUARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUARN_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  target_compile_options(quarn_policy INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quarn_policy INTERFACE -fsanitize=address,undefined)
endif()

# quarn_module(NAME SOURCES ... LIBS ... [PRIVATE ...]): one library target per folder under src/.
# LIBS are what the module's headers include, and so every user of the module needs; PRIVATE are
# what only its sources use, which its users neither compile against nor inherit. The target
# quarn_modules builds every module.
function(quarn_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;PRIVATE" ${ARGN})
  add_library(quarn_${name} STATIC ${M_SOURCES})
  target_include_directories(quarn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quarn_${name} PUBLIC quarn_policy ${M_LIBS} PRIVATE ${M_PRIVATE})
  if(NOT TARGET quarn_modules)
    add_custom_target(quarn_modules)
  endif()
  add_dependencies(quarn_modules quarn_${name})
endfunction()

# quarn_test(NAME SOURCES ... LIBS ... [LABEL unit|ui|integration [sanitize] [tsan]] [ENV ...]): one
# QTest program under CTest. scripts/test picks its passes by label: unit, ui and integration say what
# a test needs (nothing, a display, servers); sanitize joins the integration tests that run again
# under AddressSanitizer (QUARN_SANITIZE), tsan the tests that run under ThreadSanitizer
# (QUARN_TSAN). Each label has a target, quarn_tests_<label>, that builds its programs only.
function(quarn_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABEL" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quarn_policy Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  foreach(label IN LISTS T_LABEL)
    if(NOT TARGET quarn_tests_${label})
      add_custom_target(quarn_tests_${label})
    endif()
    add_dependencies(quarn_tests_${label} ${name})
  endforeach()
endfunction()
