# The power-of-two engine: the specs, tables, bit reversal, the vector
# in-cache kernels, the radix-2 combine passes and the out-of-cache drivers
# serve every level; the block kernels and four-column gathers of the
# out-of-cache engine serve the AVX-512 levels; the block moves and the
# column passes serve the 128-bit and 256-bit levels; the radix-8 column
# kernels and last passes, which no driver calls, serve the SSE levels.
set(PELX_POW2_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pow2_bitrev.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_incache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_large.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_large_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_radix2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_real_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_spec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_tables.cpp)
set(PELX_POW2_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${CMAKE_CURRENT_LIST_DIR}/pow2_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_columns.cpp)
set(PELX_POW2_AVX512_SOURCES  # levels 6 7
  ${CMAKE_CURRENT_LIST_DIR}/pow2_block_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_column_groups.cpp)
set(PELX_POW2_UP_TO_SSE42_SOURCES  # levels 0 2 3
  ${CMAKE_CURRENT_LIST_DIR}/pow2_radix8_columns.cpp)
