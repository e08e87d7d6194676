# The service layer. Level-neutral sources, built once (build_variant.cpp
# among them: src/CMakeLists.txt builds it once per build of the AVX-512
# levels); service_context.cpp is built once per level.
set(PELX_SERVICE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpu_probes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpu_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/env.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repro_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scratch_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verbose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp)
set(PELX_SERVICE_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/service_context.cpp)
