// The out-of-cache power-of-two tests' view of the levels: each level's spec
// calls of both precisions, reached through their
// per-level declarations, and the fixture's level record. Test-only header
// of level-neutral code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

#include "src/level/levels.h"
#include "src/primitive/pow2/level_api.h"
#include "src/primitive/spec_records.h"
#include "src/service/service_context.h"

namespace pelx::test::pow2_large {

template <class T>
using SpecOf = std::conditional_t<std::is_same_v<T, double>, Pow2Spec, Pow2SpecS>;

template <class T>
struct Api {
  using Spec = SpecOf<T>;
  using Init = int32_t (*)(Spec**, int32_t, int32_t, int32_t);
  using Free = int32_t (*)(Spec*);
  using Exec = int32_t (*)(const T*, T*, const Spec*, void*);
  using Split = int32_t (*)(const T*, const T*, T*, T*, const Spec*, void*);
  Init init_c, init_split;
  Free free_c, free_split;
  Exec c[2];  // [0] backward, [1] forward
  Split split[2];
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Api<double> d;
  Api<float> s;
  template <class T>
  const Api<T>& api() const {
    if constexpr (std::is_same_v<T, double>) {
      return d;
    } else {
      return s;
    }
  }
};

#define PELX_TEST_API(code, T)                                         \
  Api<T> {                                                             \
    static_cast<Api<T>::Init>(l##code::prim_p2_init_c),                \
        static_cast<Api<T>::Init>(l##code::prim_p2_init_split),        \
        static_cast<Api<T>::Free>(l##code::prim_p2_free_c),            \
        static_cast<Api<T>::Free>(l##code::prim_p2_free_split),        \
        {static_cast<Api<T>::Exec>(l##code::prim_p2_exec_c_bwd),       \
         static_cast<Api<T>::Exec>(l##code::prim_p2_exec_c_fwd)},      \
        {static_cast<Api<T>::Split>(l##code::prim_p2_exec_split_bwd),  \
         static_cast<Api<T>::Split>(l##code::prim_p2_exec_split_fwd)}, \
  }
#define PELX_TEST_LEVEL(code)        \
  Level{code,                        \
        &l##code::svc_context,       \
        l##code::svc_ctx_acquire,    \
        l##code::svc_ctx_release,    \
        PELX_TEST_API(code, double), \
        PELX_TEST_API(code, float)},
inline const Level kLevels[] = {PELX_TEST_LEVEL(0) PELX_TEST_LEVEL(2) PELX_TEST_LEVEL(3) PELX_TEST_LEVEL(4)
                                    PELX_TEST_LEVEL(5) PELX_TEST_LEVEL(6) PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_API

inline void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
inline std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

}  // namespace pelx::test::pow2_large
