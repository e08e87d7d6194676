// The general commit and the commit bodies of one level (per-level header).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// Builds the per-dimension chain of `d`, gives every node its sizes, scales
// and configuration, and returns what `body` (a commit body of this level)
// answers.
int32_t desc_commit_general(Descriptor* d, int32_t (*body)(Descriptor*));

// Route descriptions of a descriptor the general path committed: the thread
// rule and flags of the chain's head and a line per node with the part
// `node_part` writes below it (general_commit.cpp), and the chains of the
// complex and real kinds with every node's 1-D compute and spec (beside the
// commit bodies).
void desc_describe_general_head(const Descriptor* d, RouteText* text);
void desc_describe_general_nodes(const Descriptor* d, RouteText* text,
                                 void (*node_part)(const Descriptor* node, int64_t k, RouteText* text));
void desc_describe_general_complex(const Descriptor* d, RouteText* text);
void desc_describe_general_real(const Descriptor* d, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
