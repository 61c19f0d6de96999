# tarnwick_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest binary, registered as one CTest test: under Wine a process start costs far
# more than a test case, so each binary runs all of its cases in one go.
function(tarnwick_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tarnwick::testsupport GTest::gtest GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "TARNWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

