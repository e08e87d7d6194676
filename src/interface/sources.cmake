# The interface layer: the exports, dispatchers, configuration calls,
# threading answers, accessors, texts and the steps of commit that do not
# depend on the level are level-neutral, built once; what reaches the level's
# memory, its lists or its engines (create and lifecycle, the method lists,
# the copy of the dimension lists, the chain's nodes, the commit bodies) is
# built once per level.
set(PELX_INTERFACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/accessors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chain_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/describe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dimlist_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threading_ops.cpp)
set(PELX_INTERFACE_LEVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/backend_standins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_body_complex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_body_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dimlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/general_commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/method_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_describe.cpp)
