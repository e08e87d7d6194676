# The copy layer, built once per level.
set(PELX_COPY_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/copy_standin.cpp)
