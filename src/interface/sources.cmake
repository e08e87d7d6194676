# The interface layer: the exports, dispatchers, configuration calls and
# threading answers are level-neutral, built once; the descriptor entry
# points and commit bodies are built once per level.
set(PELX_INTERFACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threading_ops.cpp)
set(PELX_INTERFACE_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/accessors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backend_standins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_body_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_body_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dimlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/general_commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/method_lists.cpp)
