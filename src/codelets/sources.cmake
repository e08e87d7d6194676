# The codelets, one directory per family, each built for the levels it
# serves: the framework codelets and their tables (framework/), the small
# complex codelets of the generic path (small_complex/), the codelets of the
# SSE levels (sse_real/), the radix codelets of the real batch method
# (real_radix/) and the vector-DFT kernels of the 1-D methods (vector/).
include(${CMAKE_CURRENT_LIST_DIR}/framework/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/small_complex/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sse_real/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/real_radix/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/vector/sources.cmake)
set(PELX_CODELETS_LEVEL_SOURCES  # every level
  ${PELX_CODELETS_FRAMEWORK_LEVEL_SOURCES}
  ${PELX_CODELETS_VECTOR_SOURCES})
set(PELX_CODELETS_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${PELX_CODELETS_FRAMEWORK_UP_TO_AVX2_SOURCES}
  ${PELX_CODELETS_SMALL_COMPLEX_SOURCES})
set(PELX_CODELETS_UP_TO_SSE42_SOURCES  # levels 0 2 3
  ${PELX_CODELETS_SSE_REAL_SOURCES})
set(PELX_CODELETS_AVX_CLASS_SOURCES  # levels 4 5 6 7
  ${PELX_CODELETS_REAL_RADIX_SOURCES}
  ${PELX_CODELETS_VECTOR_AVX_CLASS_SOURCES})
set(PELX_CODELETS_MANY_CORE_SOURCES  # level 6
  ${PELX_CODELETS_VECTOR_MANY_CORE_SOURCES})
