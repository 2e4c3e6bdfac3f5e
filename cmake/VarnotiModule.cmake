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

# Every tests/<module>/test_*.cpp becomes its own executable, so a broken test
# file in one area never stops the others from building.
function(varnoti_tests module)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp")
  foreach(_t ${_tests})
    get_filename_component(_n "${_t}" NAME_WE)
    set(_target ${module}_${_n})
    add_executable(${_target} "${_t}" ${_support})
    target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${_target} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_definitions(${_target} PRIVATE
      VARNOTI_TESTDATA_DIR="${VARNOTI_TESTDATA_DIR}"
      VARNOTI_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VARNOTI_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${_target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1"
                 LABELS ${module})
  endforeach()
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
