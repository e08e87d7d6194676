// Loading the full-ISA FFTW peer from its module (the benchmark and the
// accuracy table both measure pelx beside it).
#pragma once

#include <string>

#include "fftw_peer.h"

// The full-ISA peer from its module at `path`; NULL with the reason in `why`
// when there is none (a null path: the program was built without one). The
// module stays loaded for the life of the process.
const PelxFftwPeer* load_full_peer(const char* path, std::string& why);
