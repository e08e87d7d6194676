# The small complex double codelets of the generic path (levels 0 2 3 4 5).
set(PELX_CODELETS_SMALL_COMPLEX_SOURCES  # levels 0 2 3 4 5
  ${CMAKE_CURRENT_LIST_DIR}/small_complex_standin.cpp)
