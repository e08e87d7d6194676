# The descriptor record's level-neutral helpers (it sits below every layer
# that reads it), built once.
set(PELX_DESCRIPTOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_common.cpp)
