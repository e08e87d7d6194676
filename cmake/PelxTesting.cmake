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
endfunction()

# pelx_add_gtest(<target> SOURCES <files...> [LINK <libs...>] [LABELS <labels...>]
#                [PER_LEVEL])
#
# A GoogleTest binary registered as one CTest test (its tests run in one
# process; use for white-box and level-looping tests). With PER_LEVEL, the
# binary's cases named for a level (".../L6", "..._L6") are registered as one
# CTest test per level, <target>.L<code> with the label "level<code>", and the
# rest as <target>: a listing then shows every level's cases, and the levels
# run side by side.
function(pelx_add_gtest target)
  cmake_parse_arguments(ARG "PER_LEVEL" "" "SOURCES;LINK;LABELS" ${ARGN})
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
  foreach(level IN LISTS PELX_LEVELS)
    set(patterns "*/L${level}:*_L${level}")
    list(APPEND level_patterns ${patterns})
    add_test(NAME ${target}.L${level} COMMAND ${target} --gtest_filter=${patterns})
    set_tests_properties(${target}.L${level} PROPERTIES LABELS "${ARG_LABELS};level${level}")
  endforeach()
  list(JOIN level_patterns ":" all_levels)
  add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${all_levels})
  if(ARG_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
