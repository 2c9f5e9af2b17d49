# How a module of src/ becomes a library, and where its tests, benchmarks
# and fuzz targets go. Each layer is a static library linked only to the
# libraries of the layers below it; a module that calls up a layer (or
# across to another module of its own layer) then fails to link, in the
# module's link check.

# zv_module(NAME SOURCES file... [DEPENDS library...])
#   The library zv_NAME from the module's sources, linked to DEPENDS: the
#   libraries of the layers below it and any system library it needs.
function(zv_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEPENDS")
  set(lib zv_${name})
  add_library(${lib} STATIC ${ARG_SOURCES})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${lib} PUBLIC ${ARG_DEPENDS})
  if(ZV_BUILD_FUZZERS)
    # The whole library is instrumented, so that the fuzzers steer by the
    # coverage of the code they reach and the sanitizers see every fault
    # there. Whatever links it needs the sanitizer runtimes.
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${ZV_FUZZ_SANITIZERS})
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  else()
    # The link check: every object of the module, linked with only the
    # libraries below it. A static library alone links only the objects a
    # program asks for, so a call up a layer could hide behind a library
    # that the program links anyway; here nothing can.
    add_executable(${lib}_link_check ${PROJECT_SOURCE_DIR}/cmake/link_check.cpp
                   $<TARGET_OBJECTS:${lib}>)
    target_link_libraries(${lib}_link_check PRIVATE ${ARG_DEPENDS})
    set_target_properties(${lib}_link_check PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link_check)
  endif()
endfunction()

# zv_tests(file...): the module's GoogleTest sources, in zvtimer_tests.
function(zv_tests)
  if(ZV_BUILD_TESTS)
    target_sources(zvtimer_tests PRIVATE ${ARGN})
  endif()
endfunction()

# zv_benchmarks(file...): the module's benchmarks, in zvtimer_bench.
function(zv_benchmarks)
  if(ZV_BUILD_BENCHMARKS)
    target_sources(zvtimer_bench PRIVATE ${ARGN})
  endif()
endfunction()

# zv_fuzz_targets(NAME file...): one libFuzzer program per file, named after
# it, linked to the module's library zv_NAME.
function(zv_fuzz_targets name)
  if(NOT ZV_BUILD_FUZZERS)
    return()
  endif()
  foreach(src ${ARGN})
    get_filename_component(target ${src} NAME_WE)
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE zv_${name})
    # The target's own checks run under the sanitizers but carry no
    # coverage: the fuzzer is to steer by the code under test, not by the
    # branches of the checks that judge it.
    target_compile_options(${target} PRIVATE ${ZV_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endfunction()
