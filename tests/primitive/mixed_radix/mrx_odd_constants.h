// The cosines and sines the 128/256-bit radix-11 and radix-13 butterflies
// store, cos and sin of 2 pi r / R for r = 1 .. (R-1)/2: impulses through
// the first and twiddle passes give them exactly. Several are the double
// cos and sin of the rounded angle, not the nearest doubles; the single
// precision ones are these rounded to float.
#pragma once

namespace pelx::test {

inline constexpr double kMrxCos11[5] = {0.8412535328311812, 0.41541501300188644, -0.142314838273285,
                                        -0.654860733945285, -0.9594929736144974};
inline constexpr double kMrxSin11[5] = {0.5406408174555976, 0.9096319953545183, 0.9898214418809328,
                                        0.7557495743542583, 0.28173255684142967};
inline constexpr double kMrxCos13[6] = {0.8854560256532099,   0.5680647467311559,  0.120536680255323,
                                        -0.35460488704253545, -0.7485107481711012, -0.970941817426052};
inline constexpr double kMrxSin13[6] = {0.4647231720437685, 0.8229838658936564, 0.992708874098054,
                                        0.9350162426854148, 0.6631226582407952, 0.23931566428755768};

}  // namespace pelx::test
