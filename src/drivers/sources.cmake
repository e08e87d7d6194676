# The generic drivers, built once per level.
set(PELX_DRIVERS_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/complex_dims.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compute_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compute_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exec_2d_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exec_2d_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/md_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/md_c2c.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_ce/md_real_ce.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_colpass/colpass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_colpass/colpass_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_dims.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_packed/batch_real_packed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_packed/packed_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_packed/strided_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_limits.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/huge/sources.cmake)
