// The interface's own header for its per-level sources: the level's
// operations (level_api.h, which also declares desc_backend_name, the name of
// a method-list row) and the level-neutral helpers those sources call, built
// once in namespace pelx. Included by per-level sources only.
#pragma once

#include "src/interface/accessors.h"
#include "src/interface/commit_steps.h"
#include "src/interface/dimlist_order.h"
#include "src/interface/level_api.h"
#include "src/level/level.h"
