# One static library per source folder. Sources are picked up by glob so that
# adding a file needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
function(varnoti_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(varnoti_${name} STATIC ${_src})
  target_include_directories(varnoti_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(varnoti_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(varnoti_${name} PROPERTIES AUTOMOC ON)
endfunction()

# All tests/<module>/test_*.cpp of a folder link into one executable
# "<module>_tests": linking one sanitizer executable per test file was most of
# the build's time. CTest still runs every test case in its own process.
function(varnoti_tests module)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp")
  set(_target ${module}_tests)
  add_executable(${_target} ${_tests} ${_support})
  target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} varnoti_test_paths GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${_target} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  # No paths of this checkout in the flags and no precompiled header (its
  # file differs from build to build): both would make every test object
  # miss the compiler cache in a fresh clone.
  if(NOT VARNOTI_CCACHE)
    target_precompile_headers(${_target} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
      <QtCore/QDir> <QtCore/QFile> <QtGui/QImage> <QtGui/QColor> <vector> <string> <memory>)
  endif()
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1"
               LABELS ${module})
endfunction()

# Every bench/bench_*.cpp becomes a Google Benchmark executable.
function(varnoti_benchmarks)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp")
  foreach(_b ${_benches})
    get_filename_component(_n "${_b}" NAME_WE)
    add_executable(${_n} "${_b}")
    target_link_libraries(${_n} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
  endforeach()
endfunction()
