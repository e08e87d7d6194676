# The complex matrix copy and transposition, built once per level.
set(PELX_COPY_MATRIX_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/checked_memcpy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_ip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_oop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transpose_sq.cpp)
