# korva_add_gtest(<name> SOURCES ... LIBS ... [LABELS unit|integration|stress] [TIMEOUT s]
#                 [SAMPLE_STUDY])
# Builds a GoogleTest program into build/tests and registers each of its tests with CTest.
# SAMPLE_STUDY makes its tests wait for the generated sample study (KORVA_SAMPLE_DIR).
set(KORVA_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set(KORVA_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample-study)

function(korva_add_gtest name)
  cmake_parse_arguments(T "SAMPLE_STUDY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "korva_add_gtest(${name}): one label per test program")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVA_TEST_DIR})
  target_compile_definitions(${name} PRIVATE
      KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      KORVA_BIN_DIR="${KORVA_BIN_DIR}"
      KORVA_SAMPLE_DIR="${KORVA_SAMPLE_DIR}")
  korva_warnings(${name})
  # gtest_discover_tests flattens list values, so each property gets a single value; the
  # build-tree paths reach the tests as compile definitions instead of environment.
  set(props LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(T_SAMPLE_STUDY)
    list(APPEND props FIXTURES_REQUIRED sample_study)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()
