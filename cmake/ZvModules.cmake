# How a module of src/ becomes a library, and where its tests, benchmarks
# and fuzz targets go. Each layer is a static library linked only to the
# libraries of the layers below it; a module that calls up a layer (or
# across to another module of its own layer) then fails to link, in the
# module's link check.

# A file that builds on one platform only ends in _posix or _win: the
# platform twins of one header sit side by side (files_posix.cpp,
# files_win.cpp). This is the one place that picks them.
if(WIN32)
  set(ZV_PLATFORM_SUFFIX win)
else()
  set(ZV_PLATFORM_SUFFIX posix)
endif()

# zv_platform_files(OUT SUFFIX name...): for each name, NAME_<platform>SUFFIX
# where the module has one (the POSIX or Windows twin; a name may have a file
# for one platform only).
function(zv_platform_files out suffix)
  set(files)
  foreach(name ${ARGN})
    set(file ${name}_${ZV_PLATFORM_SUFFIX}${suffix})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      list(APPEND files ${file})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# zv_module(NAME SOURCES file... [PLATFORM name...] [DEPENDS library...])
#   The library zv_NAME from the module's sources and, for each PLATFORM name,
#   this platform's twin (NAME_posix.cpp or NAME_win.cpp), linked to DEPENDS:
#   the libraries of the layers below it and any system library it needs.
function(zv_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;PLATFORM;DEPENDS")
  set(lib zv_${name})
  zv_platform_files(twins .cpp ${ARG_PLATFORM})
  add_library(${lib} STATIC ${ARG_SOURCES} ${twins})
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

# zv_tests(file... [PLATFORM name...]): the module's GoogleTest sources, in
# zvtimer_tests; for each PLATFORM name, the test of this platform's twin
# (NAME_posix_test.cpp), where there is one.
function(zv_tests)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "PLATFORM")
  if(ZV_BUILD_TESTS)
    zv_platform_files(twins _test.cpp ${ARG_PLATFORM})
    target_sources(zvtimer_tests PRIVATE ${ARG_UNPARSED_ARGUMENTS} ${twins})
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
    target_link_libraries(${target} PRIVATE zv_${name} zv_testing)
    # The target's own checks run under the sanitizers but carry no
    # coverage: the fuzzer is to steer by the code under test, not by the
    # branches of the checks that judge it.
    target_compile_options(${target} PRIVATE ${ZV_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endfunction()
