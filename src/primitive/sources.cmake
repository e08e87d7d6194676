# The primitive FFT layer: its status mapping is level-neutral, built once;
# the front, the engines below it (mixed_radix/, pow2/, real/) and its helpers are
# built for the levels they serve.
include(${CMAKE_CURRENT_LIST_DIR}/mixed_radix/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pow2/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/real/sources.cmake)
set(PELX_PRIMITIVE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/prim_status.cpp)
set(PELX_PRIMITIVE_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bluestein.cpp
  ${PELX_MIXED_RADIX_LEVEL_SOURCES}
  ${PELX_POW2_LEVEL_SOURCES}
  ${PELX_REAL_LEVEL_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/prim_dft_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_dft_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_direct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_malloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_vector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_recombine.cpp)
set(PELX_PRIMITIVE_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${PELX_MIXED_RADIX_UP_TO_AVX2_SOURCES}
  ${PELX_POW2_UP_TO_AVX2_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/prim_conj_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_copy_kernels.cpp)
set(PELX_PRIMITIVE_UP_TO_SSE42_SOURCES  # levels 0 2 3
  ${PELX_POW2_UP_TO_SSE42_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/prim_scale_kernels.cpp)
set(PELX_PRIMITIVE_AVX512_SOURCES  # levels 6 7
  ${PELX_MIXED_RADIX_AVX512_SOURCES}
  ${PELX_POW2_AVX512_SOURCES}
  ${PELX_REAL_AVX512_SOURCES})
