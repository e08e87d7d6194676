# The huge-length path, built once per level.
list(APPEND PELX_DRIVERS_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/huge_compute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huge_setup.cpp)
