# The vector-DFT kernels of the 1-D methods, all on the network of
# vector_dft.h: the column passes, batched small transforms and length 96 of
# the fixed-length, two-pass and batch methods (every level), the planner
# codelets of the mixed-radix method (the AVX-class levels), and the stand-in
# row twiddle of the square four-step (the many-core level).
set(PELX_CODELETS_VECTOR_SOURCES  # every level
  ${CMAKE_CURRENT_LIST_DIR}/m1d_vector_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m1d_l96.cpp)
set(PELX_CODELETS_VECTOR_AVX_CLASS_SOURCES  # levels 4 5 6 7
  ${CMAKE_CURRENT_LIST_DIR}/mixradix_codelets.cpp)
set(PELX_CODELETS_VECTOR_MANY_CORE_SOURCES  # level 6
  ${CMAKE_CURRENT_LIST_DIR}/m1d_kernels_standin.cpp)
