# The mixed-radix engine, built once per level.
set(PELX_MIXED_RADIX_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mrx_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_first_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_first_passes_512.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_generic_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_split_first_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_composite_512.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_passes_512.cpp)
