# Checks the test registration itself: a suite whose every test fails must fail ctest, one whose
# tests all skip must show as skipped, and a question no test answers must fail at once instead of
# waiting for ctest's time-out. A window, a box or a hidden window that a test leaves behind fails it,
# naming the test and the window; so do a child process that outlives its deadline, at once, and a
# fork of a process whose other threads the copy would lack. What a test keeps in the user's folders
# meets no other test, and is found neither in the user's own folders nor in the scratch folder after
# the run; each test finds the mouse where a fresh run has it. The suite of HarnessCheckTest.cpp is
# registered by the same script as every suite and run by ctest in a folder of its own, once for each
# thing it is asked to do.
#
# In: EXECUTABLE, SUITES_SCRIPT (cmake/TestSuites.cmake), CTEST and WORK (a scratch folder).
set(_failures "")
foreach(_mode pass fail skip ask window box kept child fork folders mouse)
  set(_dir "${WORK}/${_mode}")
  file(REMOVE_RECURSE "${_dir}")
  file(MAKE_DIRECTORY "${_dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=${EXECUTABLE}" "-DWORKING_DIRECTORY=${_dir}"
                          "-DNAME_PREFIX=harness" "-DCTEST_FILE=${_dir}/suites.cmake" "-DTIMEOUT=60"
                          "-DENVIRONMENT=QT_QPA_PLATFORM=offscreen|VELMOR_HARNESS_CHECK=${_mode}|VELMOR_TEST_TMP=${_dir}/tmp|HOME=${_dir}/home|XDG_CONFIG_HOME=${_dir}/home/.config|XDG_DATA_HOME=${_dir}/home/.local/share"
                          -P "${SUITES_SCRIPT}"
                  RESULT_VARIABLE _listed)
  if(NOT _listed EQUAL 0)
    message(FATAL_ERROR "Registering the harness suite failed (${_listed})")
  endif()
  file(WRITE "${_dir}/CTestTestfile.cmake" "include(\"${_dir}/suites.cmake\")\n")
  string(TIMESTAMP _start "%s")
  execute_process(COMMAND "${CTEST}" --test-dir "${_dir}" --output-on-failure
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  string(TIMESTAMP _end "%s")
  math(EXPR _seconds "${_end} - ${_start}")
  message(STATUS "${_mode}: ctest exit ${_result} after ${_seconds} s")
  if(_mode STREQUAL "pass")
    if(NOT _result EQUAL 0 OR _output MATCHES "Skipped|Failed")
      list(APPEND _failures "a passing suite was not reported as passed:\n${_output}")
    endif()
  elseif(_mode STREQUAL "skip")
    if(NOT _result EQUAL 0 OR NOT _output MATCHES "harness/HarnessCheck \\(Skipped\\)")
      list(APPEND _failures "a skipped suite was not reported as skipped:\n${_output}")
    endif()
  elseif(_mode STREQUAL "fail")
    if(_result EQUAL 0 OR NOT _output MATCHES "harness/HarnessCheck \\(Failed\\)")
      list(APPEND _failures "a failing suite did not fail ctest:\n${_output}")
    endif()
  elseif(_mode STREQUAL "ask")
    if(_result EQUAL 0 OR NOT _output MATCHES "did not answer" OR _seconds GREATER 30)
      list(APPEND _failures "an unanswered question did not fail the suite at once:\n${_output}")
    endif()
  elseif(_mode STREQUAL "child")
    if(_result EQUAL 0 OR NOT _output MATCHES "sleep 60: ran past its deadline of 0.3 s and was killed" OR _seconds GREATER 30)
      list(APPEND _failures "a child past its deadline did not fail the suite at once:\n${_output}")
    endif()
  elseif(_mode STREQUAL "folders")
    file(GLOB_RECURSE _kept LIST_DIRECTORIES false "${_dir}/home/.config/*" "${_dir}/home/.local/*" "${_dir}/tmp/*")
    if(NOT _result EQUAL 0 OR _kept)
      list(APPEND _failures "files the tests kept in the user's folders met another test or stayed:\n${_kept}\n${_output}")
    endif()
  elseif(_mode STREQUAL "mouse")
    if(NOT _result EQUAL 0)
      list(APPEND _failures "a test found the mouse where the test before it left it:\n${_output}")
    endif()
  elseif(_mode STREQUAL "fork")
    if(_result EQUAL 0 OR NOT _output MATCHES "a copy of a process with two threads: not forked")
      list(APPEND _failures "a fork beside another thread did not fail the test:\n${_output}")
    endif()
  else()
    set(_left_window "QWidget \"Left open\", shown")
    set(_left_box "QMessageBox \"Left asking\", modal, shown")
    set(_left_kept "QWidget \"Never shown\", hidden and not destroyed")
    if(_result EQUAL 0 OR NOT _output MATCHES "HarnessCheck.DoesWhatItIsAsked left windows behind:\n  ${_left_${_mode}}")
      list(APPEND _failures "a ${_mode} left behind did not fail the test that left it:\n${_output}")
    endif()
  endif()
endforeach()
if(_failures)
  string(JOIN "\n" _text ${_failures})
  message(FATAL_ERROR "${_text}")
endif()
