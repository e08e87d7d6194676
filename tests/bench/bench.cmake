# The benchmark's own checks: scripts/fftw-full's source list, fallback and
# cache (without network or a real FFTW build), and one short run of the
# benchmark in each peer mode. CI builds no FFTW: the full-peer runs load a
# check module that holds Debian's FFTW behind the same peer table, which is
# enough to exercise the loading, the two peer columns and their ratios.
add_test(NAME bench.fftw_full_script
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/fftw_full_script_test.sh ${PROJECT_SOURCE_DIR})

pelx_fftw_peer_module(pelx_fftw_peer_check "" PkgConfig::FFTW3 PkgConfig::FFTW3F)
add_dependencies(pelx_vs_fftw pelx_fftw_peer_check)

set(short_run --benchmark_filter=c2c\\.double\\.inplace/64$|r2c\\.single\\.outofplace/64$
              --benchmark_min_time=0.001)
set(check_module --full-peer-module=$<TARGET_FILE:pelx_fftw_peer_check>)
# A time as the summary prints it (its unit follows the size).
set(t "[0-9.]+ [num]s")
add_test(NAME bench.short_run.debian COMMAND pelx_vs_fftw --peer=debian ${short_run})
set_tests_properties(bench.short_run.debian PROPERTIES
  PASS_REGULAR_EXPRESSION "debian/pelx pelx vs FFTW\nc2c.double.inplace/64 +${t} +${t} +[0-9.]+ ")
add_test(NAME bench.short_run.full COMMAND pelx_vs_fftw --peer=full ${check_module} ${short_run})
set_tests_properties(bench.short_run.full PROPERTIES
  PASS_REGULAR_EXPRESSION "full/pelx pelx vs FFTW\nc2c.double.inplace/64 +${t} +${t} +[0-9.]+ ")
add_test(NAME bench.short_run.both COMMAND pelx_vs_fftw ${check_module} ${short_run})
set_tests_properties(bench.short_run.both PROPERTIES
  PASS_REGULAR_EXPRESSION
  "debian/pelx +full/pelx pelx vs FFTW\nc2c.double.inplace/64 +${t} +${t} +${t} +[0-9.]+ +[0-9.]+ ")
add_test(NAME bench.short_run.full_missing
         COMMAND pelx_vs_fftw --peer=full --full-peer-module=${CMAKE_CURRENT_BINARY_DIR}/no-such-module.so ${short_run})
set_tests_properties(bench.short_run.full_missing PROPERTIES
  PASS_REGULAR_EXPRESSION "no full-ISA FFTW peer: cannot load .*no-such-module.so")

# --help of scripts/bench (nothing configured, built or fetched) and of the
# benchmark program: both list the options and the same default size cap.
add_test(NAME bench.help
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/bench_help_test.sh ${PROJECT_SOURCE_DIR} $<TARGET_FILE:pelx_vs_fftw>)
# The short runs print no "built as DEBUG" warning: Debian's Google Benchmark
# carries one about its own build, which the program drops.
set_tests_properties(bench.short_run.debian bench.short_run.full bench.short_run.both PROPERTIES
  FAIL_REGULAR_EXPRESSION "built as DEBUG")
# The rows of getting ready: commit, first and second transform, each beside
# FFTW's.
set(ready "c2c\\.single\\.inplace/1048576")
add_test(NAME bench.short_run.getting_ready
         COMMAND pelx_vs_fftw --peer=debian "--benchmark_filter=^[a-z-]+/(commit|first|second)\\.${ready}$"
                 --benchmark_min_time=0.001)
set_tests_properties(bench.short_run.getting_ready PROPERTIES
  PASS_REGULAR_EXPRESSION
  "\ncommit\\.${ready} +${t} +${t} +[0-9.]+ [^\n]*\nfirst\\.${ready} +${t} +${t} +[0-9.]+ [^\n]*\nsecond\\.${ready} +${t} +${t} +[0-9.]+ ")
# The accuracy table runs and prints a row for a shape, against either peer.
add_dependencies(pelx_accuracy pelx_fftw_peer_check)
set(e "[0-9.]+e-[0-9]+")
foreach(peer debian check)
  if(peer STREQUAL check)
    set(module_option ${check_module})
  else()
    set(module_option --full-peer-module=${CMAKE_CURRENT_BINARY_DIR}/no-such-module.so)
  endif()
  add_test(NAME bench.accuracy_table.${peer} COMMAND pelx_accuracy ${module_option} --filter=c2c.double/1024)
  set_tests_properties(bench.accuracy_table.${peer} PROPERTIES
    PASS_REGULAR_EXPRESSION "\nc2c.double/1024 +${e} +${e} +${e} +${e} +[0-9.]+ +[0-9.]+\n")
endforeach()

