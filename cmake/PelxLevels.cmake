# One source, seven builds.
#
# A per-level source is compiled once for every processor level it serves, as
# an object library per level, with -DPELX_LEVEL=<code>, the namespace macro
# PELX_LEVEL_NS=l<code> (every definition of such a source lives in
# namespace pelx::l<code>) and exactly the instruction sets the level's CPU
# detection guarantees. The level is a build parameter, never a directory.

include_guard(GLOBAL)

# Level codes: 0 SSE2, 2 SSSE3, 3 SSE4.2, 4 AVX, 5 AVX2, 6 many-core AVX-512,
# 7 server AVX-512.
set(PELX_LEVELS 0 2 3 4 5 6 7)

set(PELX_LEVEL_FLAGS_0 "")
set(PELX_LEVEL_FLAGS_2 -mssse3)
set(PELX_LEVEL_FLAGS_3 -msse4.2)
set(PELX_LEVEL_FLAGS_4 -mavx)
set(PELX_LEVEL_FLAGS_5 -mavx2 -mfma -mbmi -mbmi2 -mlzcnt -mpclmul)
# Level 6 relies on the -O2 of every Release build (CMakeLists.txt): at -O3
# GCC 12 emits AVX512DQ extracts that this level's processors lack.
set(PELX_LEVEL_FLAGS_6 ${PELX_LEVEL_FLAGS_5} -mavx512f -mavx512cd)
set(PELX_LEVEL_FLAGS_7 ${PELX_LEVEL_FLAGS_5} -mavx512f -mavx512dq -mavx512bw -mavx512vl)

# The value of QRX_DEBUG_CPU_TYPE that forces each level (the many-core
# AVX-512 level is asked for with 8).
set(PELX_LEVEL_DEBUG_CPU_TYPE_0 0)
set(PELX_LEVEL_DEBUG_CPU_TYPE_2 2)
set(PELX_LEVEL_DEBUG_CPU_TYPE_3 3)
set(PELX_LEVEL_DEBUG_CPU_TYPE_4 4)
set(PELX_LEVEL_DEBUG_CPU_TYPE_5 5)
set(PELX_LEVEL_DEBUG_CPU_TYPE_6 8)
set(PELX_LEVEL_DEBUG_CPU_TYPE_7 7)

# The test-only emulation of the two AVX-512 levels: their code built with the
# level-5 instruction sets and PELX_EMULATED_512=1, so that the vector layer
# lowers 512-bit vectors to pairs of 256-bit ones and writes each explicit
# 512-bit operation as its exact lane-wise equivalent (src/simd/). The results
# are bit for bit those of the native objects. Objects of this kind go into the
# test libraries only, never into libpelx.
set(PELX_EMULATED_LEVELS 6 7)
set(PELX_EMULATED_LEVEL_FLAGS ${PELX_LEVEL_FLAGS_5} -Wno-psabi)

# Which AVX-512 levels this machine runs natively, found once at configure
# time; the tests run the others through the emulation.
if(NOT DEFINED PELX_HOST_NATIVE_512_LEVELS)
  set(probe_source "${CMAKE_BINARY_DIR}/CMakeFiles/pelx_probe_avx512.c")
  file(WRITE "${probe_source}" [=[
#include <stdio.h>
int main(void) {
  __builtin_cpu_init();
  int l5 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  int f = l5 && __builtin_cpu_supports("avx512f");
  if (f && __builtin_cpu_supports("avx512cd")) printf("6;");
  if (f && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    printf("7;");
  return 0;
}
]=])
  try_run(probe_ran probe_compiled "${CMAKE_BINARY_DIR}/CMakeFiles/pelx_probe_avx512"
    "${probe_source}" RUN_OUTPUT_VARIABLE probe_output)
  if(NOT probe_compiled OR NOT probe_ran EQUAL 0)
    set(probe_output "")
  endif()
  string(REGEX REPLACE ";$" "" probe_output "${probe_output}")
  set(PELX_HOST_NATIVE_512_LEVELS "${probe_output}" CACHE STRING
      "AVX-512 levels (6, 7) this machine runs natively; the tests emulate the others")
endif()

set(PELX_TEST_AVX512 "auto" CACHE STRING
    "How the tests run levels 6 and 7: auto (natively where this machine can, else emulated), native, emulated")
set_property(CACHE PELX_TEST_AVX512 PROPERTY STRINGS auto native emulated)
if(PELX_TEST_AVX512 STREQUAL "emulated")
  set(PELX_TEST_EMULATES_512 ON)
elseif(PELX_TEST_AVX512 STREQUAL "native")
  set(PELX_TEST_EMULATES_512 OFF)
elseif("6" IN_LIST PELX_HOST_NATIVE_512_LEVELS AND "7" IN_LIST PELX_HOST_NATIVE_512_LEVELS)
  set(PELX_TEST_EMULATES_512 OFF)
else()
  set(PELX_TEST_EMULATES_512 ON)
endif()

# Every level object library made by pelx_add_level_objects, as "level:target"
# pairs, so the instruction-set check can visit them all.
set_property(GLOBAL PROPERTY PELX_LEVEL_OBJECT_LIBRARIES "")
set_property(GLOBAL PROPERTY PELX_EMULATED_OBJECT_LIBRARIES "")

# One object library of one level's build: its sources, usage requirements,
# definitions and instruction-set flags.
function(pelx_level_object_library target sources link definitions flags)
  add_library(${target} OBJECT ${sources})
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_compile_options(${target} PRIVATE ${flags})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(link)
    target_link_libraries(${target} PRIVATE ${link})
  endif()
endfunction()

# pelx_add_level_objects(<name>
#     SOURCES <per-level sources...>
#     [LEVELS <codes...>]            default: all seven
#     [LINK <usage requirements...>] e.g. include directories of an interface target
#     [OUT_OBJECTS <var>]            receives $<TARGET_OBJECTS:...> of every level
#     [OUT_EMULATED_OBJECTS <var>])  the same, with levels 6 and 7 emulated
#
# Creates the object libraries <name>_l<code>, and, when tests are built,
# <name>_l<code>_emulated for the AVX-512 levels among LEVELS.
function(pelx_add_level_objects name)
  cmake_parse_arguments(ARG "" "OUT_OBJECTS;OUT_EMULATED_OBJECTS" "SOURCES;LEVELS;LINK" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "pelx_add_level_objects(${name}): no SOURCES")
  endif()
  if(NOT ARG_LEVELS)
    set(ARG_LEVELS ${PELX_LEVELS})
  endif()
  set(objects "")
  set(emulated_objects "")
  foreach(level IN LISTS ARG_LEVELS)
    if(NOT level IN_LIST PELX_LEVELS)
      message(FATAL_ERROR "pelx_add_level_objects(${name}): unknown level ${level}")
    endif()
    set(target ${name}_l${level})
    pelx_level_object_library(${target} "${ARG_SOURCES}" "${ARG_LINK}"
      "PELX_LEVEL=${level};PELX_LEVEL_NS=l${level}" "${PELX_LEVEL_FLAGS_${level}}")
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
    set_property(GLOBAL APPEND PROPERTY PELX_LEVEL_OBJECT_LIBRARIES "${level}:${target}")
    if(level IN_LIST PELX_EMULATED_LEVELS AND PELX_BUILD_TESTS)
      set(emulated ${target}_emulated)
      pelx_level_object_library(${emulated} "${ARG_SOURCES}" "${ARG_LINK}"
        "PELX_LEVEL=${level};PELX_LEVEL_NS=l${level};PELX_EMULATED_512=1" "${PELX_EMULATED_LEVEL_FLAGS}")
      list(APPEND emulated_objects $<TARGET_OBJECTS:${emulated}>)
      set_property(GLOBAL APPEND PROPERTY PELX_EMULATED_OBJECT_LIBRARIES "${level}:${emulated}")
    else()
      list(APPEND emulated_objects $<TARGET_OBJECTS:${target}>)
    endif()
  endforeach()
  if(ARG_OUT_OBJECTS)
    set(${ARG_OUT_OBJECTS} ${objects} PARENT_SCOPE)
  endif()
  if(ARG_OUT_EMULATED_OBJECTS)
    set(${ARG_OUT_EMULATED_OBJECTS} ${emulated_objects} PARENT_SCOPE)
  endif()
endfunction()

# pelx_test_level_objects(<name> SOURCES ... [LINK ...] OUT_OBJECTS <var>)
#
# Per-level objects of a test (checks compiled once per level): the objects
# that match the library the tests link, native or with emulated AVX-512
# levels (PELX_TEST_EMULATES_512, tests/CMakeLists.txt).
function(pelx_test_level_objects name)
  cmake_parse_arguments(ARG "" "OUT_OBJECTS" "SOURCES;LINK" ${ARGN})
  pelx_add_level_objects(${name} SOURCES ${ARG_SOURCES} LINK ${ARG_LINK}
    OUT_OBJECTS native OUT_EMULATED_OBJECTS emulated)
  if(PELX_TEST_EMULATES_512)
    set(${ARG_OUT_OBJECTS} ${emulated} PARENT_SCOPE)
  else()
    set(${ARG_OUT_OBJECTS} ${native} PARENT_SCOPE)
  endif()
endfunction()
