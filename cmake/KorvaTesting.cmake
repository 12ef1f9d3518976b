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
  set(props LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_BIN_DIR=${KORVA_BIN_DIR};KORVA_SAMPLE_DIR=${KORVA_SAMPLE_DIR}")
  if(T_SAMPLE_STUDY)
    list(APPEND props FIXTURES_REQUIRED sample_study)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()
