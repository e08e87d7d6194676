// Layouts of one multi-dimensional array with every sign of every stride,
// for tests of the roads that walk a dimension downwards or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelx::test {

// One layout: its strides with the offset first, as the descriptor takes
// them, and a name with one letter a dimension: p (upwards), m (downwards),
// 0 (a dimension of length 1, stride 0).
struct SignedLayout {
  std::string name;
  std::vector<int32_t> strides;
};

// Every sign pattern of the dense row-major layout of `extents` (C order;
// extent d >= lengths[d]) over `lengths`: a dimension of length 1 has the
// stride 0, each other one its dense stride upwards or downwards. The
// offset puts the lowest element at index 0.
inline std::vector<SignedLayout> signed_layouts(const std::vector<int32_t>& lengths,
                                                const std::vector<int32_t>& extents) {
  const size_t rank = lengths.size();
  std::vector<int32_t> dense(rank, 1);
  for (size_t d = rank - 1; d > 0; --d) dense[d - 1] = dense[d] * extents[d];
  std::vector<SignedLayout> layouts;
  for (uint32_t signs = 0; signs < (1u << rank); ++signs) {
    SignedLayout l{"", std::vector<int32_t>(rank + 1, 0)};
    bool repeated = false;
    for (size_t d = 0; d < rank; ++d) {
      const bool down = (signs >> d & 1) != 0;
      if (lengths[d] == 1) {
        repeated = repeated || down;  // a length-1 dimension has one layout
        l.name += "0";
        continue;
      }
      l.strides[d + 1] = down ? -dense[d] : dense[d];
      if (down) l.strides[0] += (lengths[d] - 1) * dense[d];
      l.name += down ? "m" : "p";
    }
    if (!repeated) layouts.push_back(l);
  }
  return layouts;
}

}  // namespace pelx::test
