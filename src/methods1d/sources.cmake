# The one-dimensional transform methods: one source per method, built for
# the levels whose 1-D lists name it.
set(PELX_METHODS1D_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/batchloop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bluestein.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bluestein_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m1d_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/n168.cpp
  ${CMAKE_CURRENT_LIST_DIR}/n96.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pow2_twopass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prim_delegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_large/real_large.cpp
  ${CMAKE_CURRENT_LIST_DIR}/small_batch.cpp)
set(PELX_METHODS1D_AVX_CLASS_SOURCES  # levels 4 5 6 7
  ${CMAKE_CURRENT_LIST_DIR}/mixradix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_batch/real_batch.cpp)
set(PELX_METHODS1D_AVX512_SOURCES  # levels 6 7
  ${CMAKE_CURRENT_LIST_DIR}/fourstep.cpp)
set(PELX_METHODS1D_MANY_CORE_SOURCES  # level 6
  ${CMAKE_CURRENT_LIST_DIR}/square_fourstep.cpp)
