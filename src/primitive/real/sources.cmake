# The real-data mixed-radix engine of odd lengths, built once per level.
set(PELX_REAL_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_r35_512.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_r11_r13.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrx_real_twiddle_r5_r7.cpp)
