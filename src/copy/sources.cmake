# The copy layer, built once per level.
set(PELX_COPY_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/copy_standin.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/matrix/sources.cmake)
list(APPEND PELX_COPY_LEVEL_SOURCES ${PELX_COPY_MATRIX_LEVEL_SOURCES})
