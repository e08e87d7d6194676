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

# Every level object library made by pelx_add_level_objects, as "level:target"
# pairs, so the instruction-set check can visit them all.
set_property(GLOBAL PROPERTY PELX_LEVEL_OBJECT_LIBRARIES "")

# pelx_add_level_objects(<name>
#     SOURCES <per-level sources...>
#     [LEVELS <codes...>]            default: all seven
#     [LINK <usage requirements...>] e.g. include directories of an interface target
#     [OUT_OBJECTS <var>])           receives $<TARGET_OBJECTS:...> of every level
#
# Creates the object libraries <name>_l<code>.
function(pelx_add_level_objects name)
  cmake_parse_arguments(ARG "" "OUT_OBJECTS" "SOURCES;LEVELS;LINK" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "pelx_add_level_objects(${name}): no SOURCES")
  endif()
  if(NOT ARG_LEVELS)
    set(ARG_LEVELS ${PELX_LEVELS})
  endif()
  set(objects "")
  foreach(level IN LISTS ARG_LEVELS)
    if(NOT level IN_LIST PELX_LEVELS)
      message(FATAL_ERROR "pelx_add_level_objects(${name}): unknown level ${level}")
    endif()
    set(target ${name}_l${level})
    add_library(${target} OBJECT ${ARG_SOURCES})
    target_compile_definitions(${target} PRIVATE PELX_LEVEL=${level} PELX_LEVEL_NS=l${level})
    target_compile_options(${target} PRIVATE ${PELX_LEVEL_FLAGS_${level}})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(ARG_LINK)
      target_link_libraries(${target} PRIVATE ${ARG_LINK})
    endif()
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
    set_property(GLOBAL APPEND PROPERTY PELX_LEVEL_OBJECT_LIBRARIES "${level}:${target}")
  endforeach()
  if(ARG_OUT_OBJECTS)
    set(${ARG_OUT_OBJECTS} ${objects} PARENT_SCOPE)
  endif()
endfunction()
