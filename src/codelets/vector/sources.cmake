# The vector-DFT kernels of the 1-D methods (every level): the column passes,
# batched small transforms and length 96 of the fixed-length, two-pass and
# batch methods, the planner codelets of the mixed-radix method, all on the
# network of vector_dft.h, and the stand-in row twiddle of the square
# four-step.
set(PELX_CODELETS_VECTOR_SOURCES  # every level
  ${CMAKE_CURRENT_LIST_DIR}/m1d_kernels_standin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m1d_vector_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m1d_l96.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixradix_codelets.cpp)
