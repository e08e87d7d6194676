// The processor levels the library is built for, for level-neutral code that
// needs to name every level's copy of a per-level function.
#pragma once

// Level codes: 0 SSE2, 2 SSSE3, 3 SSE4.2, 4 AVX, 5 AVX2, 6 many-core AVX-512,
// 7 server AVX-512. X(code) is expanded once per level, in this order: the
// order of the table of levels (levels.json), which the build holds this list
// to (cmake/PelxLevels.cmake).
#define PELX_FOR_EACH_LEVEL(X) X(0) X(2) X(3) X(4) X(5) X(6) X(7)

// The namespace of a level's definitions: pelx::l<code>.
#define PELX_LEVEL_NAMESPACE(code) l##code
