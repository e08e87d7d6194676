// Names of installed function pointers for route descriptions (per-level
// header): a table of {pointer, name} rows, written with PELX_ROUTE_NAMED so
// the name is the code's own, and the lookup of a pointer in it.
#pragma once

#ifndef PELX_LEVEL_NS
#error "route_names.h is included by per-level sources only"
#endif

#include <cstddef>

#include "src/level/level.h"
#include "src/service/route_text.h"

// A row naming `f` by its spelling in the source.
#define PELX_ROUTE_NAMED(f) \
  { f, #f }

namespace pelx::PELX_LEVEL_NS {

template <class Fn>
struct RouteNamed {
  Fn fn;
  const char* name;
};

// The name of `f` in `table`; "null" for a null pointer, "unnamed" for one
// the table does not hold.
template <class Fn, std::size_t N>
const char* route_name_of(Fn f, const RouteNamed<Fn> (&table)[N]) {
  if (f == nullptr) return "null";
  for (const RouteNamed<Fn>& row : table)
    if (row.fn == f) return row.name;
  return "unnamed";
}

}  // namespace pelx::PELX_LEVEL_NS
