// What the complex front (prim_dft_complex.cpp) gives the rest of the layer
// (per-level header): the release of a DFT spec, the factorisation of a
// length into the stage records and, at the AVX-512 levels, the preferred
// factorisations.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// Releases a DFT spec and what it owns except its power-of-two spec; null is
// ignored.
void prim_dft_release(PrimDftSpec* spec);
void prim_dft_release(PrimDftSpecS* spec);

// Factorises n into the stage records by the level's rule (the cofactor
// limit follows the parity of n); false when n is unfactorable.
bool prim_dft_factorise(PrimDftSpec* spec, int32_t n);
// The single-precision rule: trial divisors to 49, cofactor limit 150 when n
// is divisible by 4 and 50 otherwise, 2 and 3 fused only for n twice odd.
bool prim_dft_factorise(PrimDftSpecS* spec, int32_t n);

// Route descriptions: the method a spec holds for a length `len` (the spec's
// own, or the half length of an even real one) that is not a power of two:
// a codelet slot, the factor list the initialisation chooses (before the
// plan reorders it) and the plan (the real engine's when `real_odd`), the
// direct DFT or Bluestein's method; and a real spec's whole part
// (prim_dft_real.cpp).
void prim_dft_describe_method(const PrimDftSpec* spec, int32_t len, bool real_odd, RouteText* text);
void prim_dft_describe_method(const PrimDftSpecS* spec, int32_t len, bool real_odd, RouteText* text);
void prim_dft_describe_real(const PrimDftSpec* spec, RouteText* text);
void prim_dft_describe_real(const PrimDftSpecS* spec, RouteText* text);

#if PELX_FAMILY_AVX512
// AVX-512 levels: writes the preferred factorisation of length m into the
// stage records and returns 1; 0 (nothing written) for a length without one,
// for split specs, and for real specs of odd m.
int32_t prim_dft_pick_factors(PrimDftSpec* spec, int32_t m);
// The same with the single-precision table (five rows differ).
int32_t prim_dft_pick_factors(PrimDftSpecS* spec, int32_t m);
#endif

}  // namespace pelx::PELX_LEVEL_NS
