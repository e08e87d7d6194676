# The real-data mixed-radix engine of odd lengths, built once per level; the
# radix-3 and radix-5 passes of the AVX-512 levels are a source of their own.
set(PELX_REAL_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_r11_r13.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_twiddle_r5_r7.cpp)
set(PELX_REAL_AVX512_SOURCES  # levels 6 7
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_r35_512.cpp)
