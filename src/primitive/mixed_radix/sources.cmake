# The mixed-radix engine: its drivers, plans, generic and split passes serve
# every level; the first and twiddle passes of the 128-bit and 256-bit levels
# and those of the AVX-512 levels are sources of their own.
set(PELX_MIXED_RADIX_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mrx_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_generic_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_split_first_passes.cpp)
set(PELX_MIXED_RADIX_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${CMAKE_CURRENT_LIST_DIR}/mrx_first_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_passes.cpp)
set(PELX_MIXED_RADIX_AVX512_SOURCES  # levels 6 7
  ${CMAKE_CURRENT_LIST_DIR}/mrx_first_passes_512.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_composite_512.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_twiddle_passes_512.cpp)
