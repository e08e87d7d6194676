# The copy layer, built once per level.
set(PELX_COPY_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/batch/batch_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batch/split_real_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block/block_copy.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/matrix/sources.cmake)
list(APPEND PELX_COPY_LEVEL_SOURCES ${PELX_COPY_MATRIX_LEVEL_SOURCES})
