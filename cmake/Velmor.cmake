# A faster linker where the system has one: linking the sanitized test executables is a large share
# of a clean build.
include(CheckLinkerFlag)
foreach(_linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${_linker}" VELMOR_HAVE_LD_${_linker})
  if(VELMOR_HAVE_LD_${_linker})
    add_link_options("-fuse-ld=${_linker}")
    break()
  endif()
endforeach()

# Unity builds: the units of a folder are compiled a batch at a time, so the Qt, GoogleTest and
# standard headers they share are parsed once per batch instead of once per unit. A name given file
# scope in one unit (anonymous namespace, static) must therefore not be given again in another unit of
# the same folder. VELMOR_UNITY_ONLY (a regular expression over the folder) limits it to some folders.
option(VELMOR_UNITY "Compile each folder's units in batches" OFF)
set(VELMOR_UNITY_BATCH 8 CACHE STRING "Units per batch of a unity build")
set(VELMOR_UNITY_ONLY "" CACHE STRING "Only folders matching this regular expression are built in batches")
function(velmor_unity target dir)
  if(VELMOR_UNITY AND (VELMOR_UNITY_ONLY STREQUAL "" OR dir MATCHES "${VELMOR_UNITY_ONLY}"))
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMOR_UNITY_BATCH})
  endif()
endfunction()

# One static library per source folder. Sources are picked up from the folder itself (not its
# subfolders, which are libraries of their own), so adding a unit needs no CMake edit.
function(velmor_library name)
  cmake_parse_arguments(ARG "QT" "DIR" "LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp" "${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.h")
  file(GLOB _data CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.qrc")
  add_library(velmor_${name} STATIC ${_sources} ${_data})
  # Every library has at least this one unit so that empty folders still form a target.
  target_sources(velmor_${name} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(velmor_${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(velmor_${name} PUBLIC ${ARG_LINKS})
  velmor_unity(velmor_${name} "${ARG_DIR}")
  if(ARG_QT)
    set_target_properties(velmor_${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    velmor_autogen_follows_sources(velmor_${name} "${_sources}")
  endif()
endfunction()

# Ninja's autogen step does not notice a unit added to a folder of an existing build tree (its rule
# depends on the headers it saw last time), so the new class would get no moc code. When the list of
# sources changes, the step's stamp goes, and the step runs again.
function(velmor_autogen_follows_sources target sources)
  string(SHA1 _hash "${sources}")
  set(_record "${CMAKE_BINARY_DIR}/autogen-inputs/${target}.txt")
  set(_old "")
  if(EXISTS "${_record}")
    file(READ "${_record}" _old)
  endif()
  if(NOT _old STREQUAL _hash)
    file(WRITE "${_record}" "${_hash}")
    get_target_property(_binary_dir ${target} BINARY_DIR)
    file(REMOVE "${_binary_dir}/${target}_autogen/timestamp")
  endif()
endfunction()

# Test executable of one folder: tests/<dir>/*.cpp, linked to that folder's library.
# Tests that draw get a main that builds a QApplication on the offscreen platform; window tests
# (WINDOWS) get one that also fails a test at once when it asks a question it has no answer for.
function(velmor_test name)
  cmake_parse_arguments(ARG "QT;WINDOWS" "DIR" "LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp"
                                       "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h")
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  velmor_test_unit_options(test_${name})
  velmor_unity(test_${name} "tests/${ARG_DIR}")
  # ctest starts the executable once per test suite. Position-independent, a sanitized one spends half
  # its start-up applying the millions of relocations that the sanitizers' metadata brings.
  target_link_options(test_${name} PRIVATE -no-pie)
  target_link_libraries(test_${name} PRIVATE ${ARG_LINKS} velmor_test_support GTest::gmock)
  if(ARG_WINDOWS)
    target_link_libraries(test_${name} PRIVATE velmor_test_windowmain Qt6::Test)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    velmor_autogen_follows_sources(test_${name} "${_sources}")
  elseif(ARG_QT)
    target_link_libraries(test_${name} PRIVATE velmor_test_qtmain Qt6::Test)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    velmor_autogen_follows_sources(test_${name} "${_sources}")
  else()
    target_link_libraries(test_${name} PRIVATE velmor_test_main)
  endif()
  velmor_test_suites(test_${name} "${name}")
endfunction()

# Longest a suite may run before ctest stops it as failed. Most take seconds; the first suites that need
# the EPSG reference database wait while it is built, up to three minutes on a busy machine. A suite
# that waits for something that never comes fails after this instead of holding the run.
set(VELMOR_TEST_TIMEOUT 300 CACHE STRING "Seconds a test suite may run")
# ctest runs each test suite of the executable in a process of its own (cmake/TestSuites.cmake lists
# them just before the run, so a test added needs no CMake run). Tests are named <folder>/<suite>.
function(velmor_test_suites target prefix)
  set(_exe "$<TARGET_FILE:${target}>")
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  # The test mains give each test user folders of its own, under VELMOR_TEST_TMP.
  set(_env "QT_QPA_PLATFORM=offscreen|VELMOR_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake" CONTENT
"if(EXISTS \"${_exe}\")
  if(NOT EXISTS \"${_list}\" OR NOT \"${_list}\" IS_NEWER_THAN \"${_exe}\" OR
     NOT \"${_list}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DEXECUTABLE=${_exe}\"
      \"-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}\" \"-DNAME_PREFIX=${prefix}\" \"-DCTEST_FILE=${_list}\"
      \"-DTIMEOUT=${VELMOR_TEST_TIMEOUT}\" \"-DENVIRONMENT=${_env}\" -P \"${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake\")
  endif()
  include(\"${_list}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
endfunction()

# In the sanitized test build the test (and benchmark) units themselves are compiled without optimisation: they are
# thin code around the libraries under test, which keep their level, and optimising the many
# assertion expansions costs more than half of the tests' compile time.
function(velmor_test_unit_options target)
  if(VELMOR_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
