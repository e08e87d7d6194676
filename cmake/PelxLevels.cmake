# One source, seven builds.
#
# A per-level source is compiled once for every processor level it serves, as
# an object library per level, with -DPELX_LEVEL=<code>, the namespace macro
# PELX_LEVEL_NS=l<code> (every definition of such a source lives in
# namespace pelx::l<code>) and exactly the instruction sets the level's CPU
# detection guarantees. The level is a build parameter, never a directory.

include_guard(GLOBAL)

# The levels and their facts come from one table, src/level/levels.json, which
# the kernel generator (tools/codegen) and the instruction-set check
# (tests/tools/check_level_isa.py) read as well. For every level it sets
#   PELX_LEVELS                        the level codes, in dispatch order
#   PELX_LEVEL_FLAGS_<code>            its instruction-set flags
#   PELX_LEVEL_DEBUG_CPU_TYPE_<code>   the QRX_DEBUG_CPU_TYPE value that forces it
#   PELX_LEVEL_DEFINITIONS_<code>      the compile definitions of its objects: the
#                                      code, the namespace and the capabilities
#                                      src/level/level.h documents
# and for the test-only emulation of the AVX-512 levels
#   PELX_EMULATED_LEVELS               the levels with an emulated build
#   PELX_LEVEL_EMULATED_WITH_<code>    the level whose instruction sets it uses
#   PELX_EMULATED_LEVEL_FLAGS_<code>   that level's flags (and -Wno-psabi).
#
# Level 6 relies on the -O2 of every Release build (CMakeLists.txt): at -O3
# GCC 12 emits AVX512DQ extracts that this level's processors lack.
#
# The emulation builds an AVX-512 level's code with the level-5 instruction
# sets and PELX_EMULATED_512=1, so that the vector layer lowers 512-bit
# vectors to pairs of 256-bit ones and writes each explicit 512-bit operation
# as its exact lane-wise equivalent (src/simd/). The results are bit for bit
# those of the native objects. Objects of this kind go into the test
# libraries only, never into libpelx.
set(PELX_LEVEL_TABLE "${CMAKE_CURRENT_LIST_DIR}/../src/level/levels.json")
cmake_path(NORMAL_PATH PELX_LEVEL_TABLE)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PELX_LEVEL_TABLE}" "${CMAKE_CURRENT_LIST_DIR}/../src/level/levels.h")

# pelx_json_strings(<var> <json> <member path...>) sets <var> to the list of
# the strings in the JSON array at the path.
function(pelx_json_strings var json)
  set(items "")
  string(JSON count LENGTH "${json}" ${ARGN})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(k RANGE ${last})
      string(JSON item GET "${json}" ${ARGN} ${k})
      list(APPEND items "${item}")
    endforeach()
  endif()
  set(${var} "${items}" PARENT_SCOPE)
endfunction()

# pelx_switch_definitions(<var> <prefix> <names> <chosen>) appends to <var>
# one definition <prefix><NAME>=1 or =0 for each of the names, 1 for those
# among the chosen: every level defines each macro, 0 where it lacks it.
function(pelx_switch_definitions var prefix names chosen)
  set(definitions ${${var}})
  foreach(name IN LISTS names)
    string(TOUPPER "${name}" macro)
    string(REPLACE "." "_" macro "${macro}")
    if(name IN_LIST chosen)
      list(APPEND definitions "${prefix}${macro}=1")
    else()
      list(APPEND definitions "${prefix}${macro}=0")
    endif()
  endforeach()
  set(${var} "${definitions}" PARENT_SCOPE)
endfunction()

# pelx_read_level_table(<table file>) sets the variables above.
function(pelx_read_level_table file)
  file(READ "${file}" table)
  string(JSON count LENGTH "${table}" levels)
  math(EXPR last "${count} - 1")
  # Every level code, identity, family and instruction set of the table.
  set(codes "")
  set(all_ids "")
  set(all_families "")
  set(all_isa "")
  foreach(i RANGE ${last})
    string(JSON code GET "${table}" levels ${i} code)
    string(JSON id GET "${table}" levels ${i} id)
    string(JSON family GET "${table}" levels ${i} family)
    pelx_json_strings(isa "${table}" levels ${i} isa)
    list(APPEND codes ${code})
    list(APPEND all_ids ${id})
    list(APPEND all_families ${family})
    list(APPEND all_isa ${isa})
  endforeach()
  list(REMOVE_DUPLICATES all_families)
  list(REMOVE_DUPLICATES all_isa)
  set(emulated "")
  foreach(i RANGE ${last})
    string(JSON code GET "${table}" levels ${i} code)
    string(JSON id GET "${table}" levels ${i} id)
    string(JSON family GET "${table}" levels ${i} family)
    string(JSON bytes GET "${table}" levels ${i} vector_bytes)
    string(JSON masked GET "${table}" levels ${i} masked_tails)
    string(JSON many_core GET "${table}" levels ${i} many_core)
    string(JSON debug_cpu_type GET "${table}" levels ${i} debug_cpu_type)
    pelx_json_strings(flags "${table}" levels ${i} flags)
    pelx_json_strings(isa "${table}" levels ${i} isa)
    set(definitions "PELX_LEVEL=${code}" "PELX_LEVEL_NS=l${code}" "PELX_VECTOR_BYTES=${bytes}")
    pelx_switch_definitions(definitions PELX_FAMILY_ "${all_families}" "${family}")
    set(switches "")
    if(masked)
      list(APPEND switches masked_tails)
    endif()
    if(many_core)
      list(APPEND switches many_core)
    endif()
    pelx_switch_definitions(definitions PELX_ "masked_tails;many_core" "${switches}")
    pelx_switch_definitions(definitions PELX_HAS_ "${all_isa}" "${isa}")
    pelx_switch_definitions(definitions PELX_LEVEL_IS_ "${all_ids}" "${id}")

    set(PELX_LEVEL_FLAGS_${code} "${flags}" PARENT_SCOPE)
    set(PELX_LEVEL_DEBUG_CPU_TYPE_${code} "${debug_cpu_type}" PARENT_SCOPE)
    set(PELX_LEVEL_DEFINITIONS_${code} "${definitions}" PARENT_SCOPE)
    set(flags_${code} "${flags}")
    string(JSON with ERROR_VARIABLE missing GET "${table}" levels ${i} emulated_with)
    if(NOT missing)
      list(APPEND emulated ${code})
      set(emulated_with_${code} ${with})
    endif()
  endforeach()
  foreach(code IN LISTS emulated)
    set(with ${emulated_with_${code}})
    if(NOT with IN_LIST codes)
      message(FATAL_ERROR "${file}: level ${code} is emulated with unknown level ${with}")
    endif()
    set(PELX_LEVEL_EMULATED_WITH_${code} ${with} PARENT_SCOPE)
    set(PELX_EMULATED_LEVEL_FLAGS_${code} ${flags_${with}} -Wno-psabi PARENT_SCOPE)
  endforeach()
  set(PELX_LEVELS ${codes} PARENT_SCOPE)
  set(PELX_EMULATED_LEVELS ${emulated} PARENT_SCOPE)
endfunction()
pelx_read_level_table("${PELX_LEVEL_TABLE}")

# Level-neutral code names every level's copy of a function through
# PELX_FOR_EACH_LEVEL (src/level/levels.h), which must list the table's
# levels in the table's order.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../src/level/levels.h" each_level
     REGEX "^#define PELX_FOR_EACH_LEVEL\\(X\\)")
string(REGEX MATCHALL "X\\([0-9]+\\)" each_level "${each_level}")
string(REGEX REPLACE "X\\(([0-9]+)\\)" "\\1" each_level "${each_level}")
if(NOT "${each_level}" STREQUAL "${PELX_LEVELS}")
  message(FATAL_ERROR "src/level/levels.h lists the levels ${each_level}, the table ${PELX_LEVELS}")
endif()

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
# pairs ("level:target:checks" for the objects of compile-time checks, which
# define nothing), so the instruction-set check can visit them all.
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
#     [OUT_EMULATED_OBJECTS <var>]   the same, with levels 6 and 7 emulated
#     [COMPILE_TIME_CHECKS])         sources of static assertions only, whose
#                                    objects define nothing by design
#
# Creates the object libraries <name>_l<code>, and, when tests are built,
# <name>_l<code>_emulated for the AVX-512 levels among LEVELS.
function(pelx_add_level_objects name)
  cmake_parse_arguments(ARG "COMPILE_TIME_CHECKS" "OUT_OBJECTS;OUT_EMULATED_OBJECTS" "SOURCES;LEVELS;LINK"
                        ${ARGN})
  set(kind "")
  if(ARG_COMPILE_TIME_CHECKS)
    set(kind ":checks")
  endif()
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
      "${PELX_LEVEL_DEFINITIONS_${level}}" "${PELX_LEVEL_FLAGS_${level}}")
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
    set_property(GLOBAL APPEND PROPERTY PELX_LEVEL_OBJECT_LIBRARIES "${level}:${target}${kind}")
    if(level IN_LIST PELX_EMULATED_LEVELS AND PELX_BUILD_TESTS)
      set(emulated ${target}_emulated)
      pelx_level_object_library(${emulated} "${ARG_SOURCES}" "${ARG_LINK}"
        "${PELX_LEVEL_DEFINITIONS_${level}};PELX_EMULATED_512=1" "${PELX_EMULATED_LEVEL_FLAGS_${level}}")
      list(APPEND emulated_objects $<TARGET_OBJECTS:${emulated}>)
      set_property(GLOBAL APPEND PROPERTY PELX_EMULATED_OBJECT_LIBRARIES "${level}:${emulated}${kind}")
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

# pelx_test_level_objects(<name> SOURCES ... [LINK ...] OUT_OBJECTS <var> [COMPILE_TIME_CHECKS])
#
# Per-level objects of a test (checks compiled once per level): the objects
# that match the library the tests link, native or with emulated AVX-512
# levels (PELX_TEST_EMULATES_512, tests/CMakeLists.txt).
function(pelx_test_level_objects name)
  cmake_parse_arguments(ARG "COMPILE_TIME_CHECKS" "OUT_OBJECTS" "SOURCES;LINK" ${ARGN})
  set(kind "")
  if(ARG_COMPILE_TIME_CHECKS)
    set(kind COMPILE_TIME_CHECKS)
  endif()
  pelx_add_level_objects(${name} SOURCES ${ARG_SOURCES} LINK ${ARG_LINK}
    OUT_OBJECTS native OUT_EMULATED_OBJECTS emulated ${kind})
  if(PELX_TEST_EMULATES_512)
    set(${ARG_OUT_OBJECTS} ${emulated} PARENT_SCOPE)
  else()
    set(${ARG_OUT_OBJECTS} ${native} PARENT_SCOPE)
  endif()
endfunction()
