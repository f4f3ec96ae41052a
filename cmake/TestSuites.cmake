# Run by ctest before it runs anything: lists the tests of one GoogleTest executable and writes a ctest
# file that runs each test suite in a process of its own. One process per suite instead of one per test
# saves the start-up of a sanitized executable (Qt, the sanitizers' own set-up, dynamic linking), which
# was half of the test run; suites stay apart, so a failure still names the suite it happened in.
#
# In: EXECUTABLE, WORKING_DIRECTORY, NAME_PREFIX, CTEST_FILE, TIMEOUT and ENVIRONMENT (NAME=value entries
# separated by "|").
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result
                TIMEOUT 120)
if(NOT _result EQUAL 0)
  # A test that lists nothing would pass unseen: make the failure a test of its own.
  file(WRITE "${CTEST_FILE}"
       "add_test([==[${NAME_PREFIX}/listing]==] [==[${EXECUTABLE}]==] --gtest_list_tests)\n")
  message(WARNING "${EXECUTABLE} --gtest_list_tests failed (${_result}):\n${_listing}${_errors}")
  return()
endif()

string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_content "")
set(_suite "")
set(_count 0)
macro(_velmor_flush_suite)
  if(NOT _suite STREQUAL "")
    string(APPEND _content
      "add_test([==[${NAME_PREFIX}/${_suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
      "set_tests_properties([==[${NAME_PREFIX}/${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      # Skipped only by the exit code the test main gives when every test it ran was skipped: a failing
      # run prints the same texts as a skipped one.
      " COST ${_count} SKIP_RETURN_CODE 77 ${_properties})\n")
  endif()
endmacro()
string(REPLACE "|" ";" _environment "${ENVIRONMENT}")
set(_properties "ENVIRONMENT [==[${_environment}]==] TIMEOUT ${TIMEOUT}")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    _velmor_flush_suite()
    set(_suite "${CMAKE_MATCH_1}")
    set(_count 0)
  elseif(_line MATCHES "^  [^ ]")
    math(EXPR _count "${_count} + 1")
  endif()
endforeach()
_velmor_flush_suite()
file(WRITE "${CTEST_FILE}" "${_content}")
