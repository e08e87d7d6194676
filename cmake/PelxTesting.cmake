# Test registration helpers.

include_guard(GLOBAL)
include(PelxLevels)

# pelx_add_level_test(<target>)
#
# Registers a public-interface test binary once per processor level, as
# <target>.L<code>, with QRX_DEBUG_CPU_TYPE forcing the level and the label
# "level<code>". The binary's main (tests/support/level_main.cpp) exits with 77
# on a host that cannot run the level; CTest then reports the test as skipped.
function(pelx_add_level_test target)
  foreach(level IN LISTS PELX_LEVELS)
    set(test_name ${target}.L${level})
    add_test(NAME ${test_name} COMMAND ${target})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "QRX_DEBUG_CPU_TYPE=${PELX_LEVEL_DEBUG_CPU_TYPE_${level}}"
      LABELS "level${level};interface"
      SKIP_RETURN_CODE 77)
  endforeach()
  pelx_add_emulated_twin(${target} twin)
  foreach(level IN LISTS twin)
    set(test_name ${target}.L${level}_emulated)
    add_test(NAME ${test_name} COMMAND ${target}_emulated)
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "QRX_DEBUG_CPU_TYPE=${PELX_LEVEL_DEBUG_CPU_TYPE_${level}}"
      LABELS "level${level};interface"
      SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

# pelx_add_emulated_twin(<target> <out levels var>)
#
# Where the tests run the native AVX-512 levels, a twin of a test binary
# linked with the emulated build (pelx_emulated, pelx_emulated_static and the
# emulated per-level check objects), so that the kernel and interface tests
# also hold for the objects that machines without AVX-512 run. Sets the out
# variable to the levels the twin runs (none where the tests already run the
# emulated build).
function(pelx_add_emulated_twin target out_levels)
  set(${out_levels} "" PARENT_SCOPE)
  if(PELX_TEST_EMULATES_512)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(twin_sources "")
  foreach(source IN LISTS sources)
    string(REGEX REPLACE "^\\$<TARGET_OBJECTS:(.*_l[67])>$" "$<TARGET_OBJECTS:\\1_emulated>" source "${source}")
    list(APPEND twin_sources "${source}")
  endforeach()
  list(TRANSFORM libraries REPLACE "^pelx_tested_static$" "pelx_emulated_static")
  list(TRANSFORM libraries REPLACE "^pelx_tested$" "pelx_emulated")
  list(TRANSFORM libraries REPLACE "^(pelx_test_support|pelx_level_main)$" "\\1_emulated")
  add_executable(${target}_emulated ${twin_sources})
  target_link_libraries(${target}_emulated PRIVATE ${libraries})
  set(${out_levels} ${PELX_EMULATED_LEVELS} PARENT_SCOPE)
endfunction()

# pelx_add_gtest(<target> SOURCES <files...> [LINK <libs...>] [LABELS <labels...>]
#                [PER_LEVEL [LEVELS <codes...>]])
#
# A GoogleTest binary registered as one CTest test (its tests run in one
# process; use for white-box and level-looping tests). With PER_LEVEL, the
# binary's cases named for a level (".../L6", "..._L6") are registered as one
# CTest test per level, <target>.L<code> with the label "level<code>", and the
# rest as <target>: a listing then shows every level's cases, and the levels
# run side by side. Where the tests run the native AVX-512 levels, levels 6 and
# 7 also run through an emulated twin (pelx_add_emulated_twin). LEVELS names
# the levels that have cases when not all do (a kernel family of some levels
# only), so that no level is registered with nothing to run.
function(pelx_add_gtest target)
  cmake_parse_arguments(ARG "PER_LEVEL" "" "SOURCES;LINK;LABELS;LEVELS" ${ARGN})
  if(NOT ARG_LEVELS)
    set(ARG_LEVELS ${PELX_LEVELS})
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
  if(NOT ARG_PER_LEVEL)
    add_test(NAME ${target} COMMAND ${target})
    if(ARG_LABELS)
      set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    return()
  endif()
  set(level_patterns "")
  foreach(level IN LISTS ARG_LEVELS)
    set(patterns "*/L${level}:*_L${level}")
    list(APPEND level_patterns ${patterns})
    add_test(NAME ${target}.L${level} COMMAND ${target} --gtest_filter=${patterns})
    set_tests_properties(${target}.L${level} PROPERTIES LABELS "${ARG_LABELS};level${level}")
  endforeach()
  pelx_add_emulated_twin(${target} twin)
  list(JOIN ARG_LEVELS "|" level_alternatives)
  list(FILTER twin INCLUDE REGEX "^(${level_alternatives})$")
  foreach(level IN LISTS twin)
    add_test(NAME ${target}.L${level}_emulated COMMAND ${target}_emulated --gtest_filter=*/L${level}:*_L${level})
    set_tests_properties(${target}.L${level}_emulated PROPERTIES LABELS "${ARG_LABELS};level${level}")
  endforeach()
  list(JOIN level_patterns ":" all_levels)
  add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${all_levels})
  if(ARG_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
