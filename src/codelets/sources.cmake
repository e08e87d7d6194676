# The codelets, each built for the levels it serves: the framework codelets
# and their tables (framework/), and the small codelets of the generic path.
include(${CMAKE_CURRENT_LIST_DIR}/framework/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sse_real/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/real_radix/sources.cmake)
set(PELX_CODELETS_LEVEL_SOURCES  # every level
  ${PELX_CODELETS_FRAMEWORK_LEVEL_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/m1d_vector_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m1d_l96.cpp)
set(PELX_CODELETS_UP_TO_AVX2_SOURCES  # levels 0 2 3 4 5
  ${PELX_CODELETS_FRAMEWORK_UP_TO_AVX2_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/small_complex_standin.cpp)
set(PELX_CODELETS_UP_TO_SSE42_SOURCES  # levels 0 2 3
  ${PELX_CODELETS_SSE_REAL_SOURCES})
set(PELX_CODELETS_AVX_CLASS_SOURCES  # levels 4 5 6 7
  ${PELX_CODELETS_REAL_RADIX_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/mixradix_codelets.cpp)
set(PELX_CODELETS_MANY_CORE_SOURCES  # level 6
  ${CMAKE_CURRENT_LIST_DIR}/m1d_kernels_standin.cpp)
