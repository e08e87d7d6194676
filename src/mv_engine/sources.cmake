# The multi-vector engine, built for the SSE4.2 level alone.
set(PELX_MV_ENGINE_SSE42_SOURCES  # level 3
  ${CMAKE_CURRENT_LIST_DIR}/mve_standin.cpp)
