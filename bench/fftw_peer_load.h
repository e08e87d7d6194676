// Loading the full-ISA FFTW peer from its module (the benchmark and the
// accuracy table both measure pelx beside it).
#pragma once

#include <string>

#include "fftw_peer.h"

// The module of the full-ISA peer the program was built with (null without
// one).
#ifdef PELX_FFTW_FULL_MODULE
inline constexpr const char* kFullPeerModule = PELX_FFTW_FULL_MODULE;
#else
inline constexpr const char* kFullPeerModule = nullptr;
#endif

// The full-ISA peer from its module at `path`; NULL with the reason in `why`
// when there is none (a null path: the program was built without one). The
// module stays loaded for the life of the process.
const PelxFftwPeer* load_full_peer(const char* path, std::string& why);
