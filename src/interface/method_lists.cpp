// The method lists of commit, one table per kind of descriptor: the
// multi-dimensional create forms (complex and real, double and single) and
// the 1-D ones. A row names a backend or 1-D method entry and the levels
// whose list holds it; rows stand in the order commit tries them. Each
// level's build keeps, at compile time, the rows that serve its level, in
// table order, as the null-terminated list the create forms install in a
// descriptor (desc_commit walks it front to back). The rows a level does
// not keep leave no trace in its objects, so a row may name an entry that
// is built at its own levels only. Adding a method is one row here (and its
// declaration in src/descriptor/backend_entries.h).
//
// A row's name is its entry's symbol without "_entry" and without the
// precision suffix (md_ccube3d_entry_d: "md_ccube3d"), checked against the
// symbol when the table is compiled; desc_backend_name answers it for the
// entry that holds a descriptor.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "src/descriptor/backend_entries.h"
#include "src/interface/level_internal.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// A set of level codes (bit c for level c). A code that names no level
// stops the build.
struct LevelSet {
  uint32_t bits = 0;
  consteval LevelSet(std::initializer_list<int> codes) {
    for (const int code : codes) {
      if (code < 0 || code == 1 || code > 7) throw "a level code is 0, 2, 3, 4, 5, 6 or 7";
      bits |= 1u << code;
    }
  }
  constexpr bool has(int code) const { return (bits >> code) & 1u; }
};

constexpr LevelSet kEveryLevel = {0, 2, 3, 4, 5, 6, 7};

consteval bool starts_with(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

// True when `name` is `symbol` without "_entry" and without a final "_d" or
// "_s" (the precision suffix).
consteval bool names_symbol(const char* name, const char* symbol) {
  std::size_t n = 0;
  while (symbol[n] != '\0') ++n;
  if (n >= 2 && symbol[n - 2] == '_' && (symbol[n - 1] == 'd' || symbol[n - 1] == 's')) n -= 2;
  for (std::size_t i = 0; i < n;) {
    if (starts_with(symbol + i, "_entry")) {
      i += 6;
      continue;
    }
    if (*name++ != symbol[i++]) return false;
  }
  return *name == '\0';
}

// One row: the method's name, its entry (the symbol's text and its address)
// and the levels whose list holds it.
struct Method {
  consteval Method(const char* name, const char* symbol, const BackendEntry* entry, LevelSet levels)
      : name(name), entry(entry), levels(levels) {
    if (!names_symbol(name, symbol)) throw "a row's name is its entry's symbol without _entry and _d or _s";
  }
  const char* name;
  const BackendEntry* entry;
  LevelSet levels;
};
#define ENTRY(symbol) #symbol, &symbol

// A level's list: its entries in table order, closed by a null pointer, and
// their names. Sized for the whole table; the places after the level's rows
// stay null.
template <std::size_t N>
struct LevelList {
  const BackendEntry* entries[N + 1];
  const char* names[N];
};

// The rows of `table` that serve this build's level, in table order.
template <std::size_t N>
consteval LevelList<N> this_level(const Method (&table)[N]) {
  LevelList<N> list{};
  std::size_t n = 0;
  for (const Method& row : table) {
    if (!row.levels.has(PELX_LEVEL)) continue;
    list.entries[n] = row.entry;
    list.names[n] = row.name;
    ++n;
  }
  if (n == 0) throw "every level's list holds an entry";
  return list;
}

// ---- multi-dimensional lists, in the order tried ----

constexpr auto md_complex_d = this_level({
    {"md_csq2dprim", ENTRY(md_csq2dprim_entry_d), {6}},
    {"md_ccube3d", ENTRY(md_ccube3d_entry_d), {2, 3, 4, 5, 6, 7}},
    {"md_csq2d", ENTRY(md_csq2d_entry_d), {2, 3, 4, 5, 6, 7}},
    {"md_c2d", ENTRY(md_c2d_entry_d), {4, 5, 6, 7}},
    {"md_c3d", ENTRY(md_c3d_entry_d), kEveryLevel},
    {"md_c4d", ENTRY(md_c4d_entry_d), kEveryLevel},
    {"md_splitmd", ENTRY(md_splitmd_entry), kEveryLevel},
    {"md_splitbatch", ENTRY(md_splitbatch_entry), kEveryLevel},
    {"md_split1d", ENTRY(md_split1d_entry_d), kEveryLevel},
    {"desc_fallback_complex", ENTRY(desc_fallback_entry_complex_d), kEveryLevel},
});

constexpr auto md_complex_s = this_level({
    {"md_csq2dprim", ENTRY(md_csq2dprim_entry_s), {6}},
    {"md_ccube3d", ENTRY(md_ccube3d_entry_s), {2, 3, 4, 5, 6, 7}},
    {"md_csq2d", ENTRY(md_csq2d_entry_s), {2, 3, 4, 5, 6, 7}},
    {"md_c2d", ENTRY(md_c2d_entry_s), {4, 5, 6, 7}},
    {"md_c2dmul8", ENTRY(md_c2dmul8_entry_s), {4, 5}},
    {"md_c3d", ENTRY(md_c3d_entry_s), kEveryLevel},
    {"md_c4d", ENTRY(md_c4d_entry_s), kEveryLevel},
    {"md_splitmd", ENTRY(md_splitmd_entry), kEveryLevel},
    {"md_splitbatch", ENTRY(md_splitbatch_entry), kEveryLevel},
    {"md_split1d", ENTRY(md_split1d_entry_s), kEveryLevel},
    {"desc_fallback_complex", ENTRY(desc_fallback_entry_complex_s), kEveryLevel},
});

// The single-precision real list tries the small square before the small
// cube, the double one the other way round.
constexpr auto md_real_d = this_level({
    {"md_rcube3d", ENTRY(md_rcube3d_entry_d), {2, 3, 4, 5, 6, 7}},
    {"md_rsq2d", ENTRY(md_rsq2d_entry_d), {2, 3, 4, 5, 6, 7}},
    {"md_r3d", ENTRY(md_r3d_entry_d), kEveryLevel},
    {"md_r2d", ENTRY(md_r2d_entry_d), kEveryLevel},
    {"md_r2dilv", ENTRY(md_r2dilv_entry_d), {4, 5, 6, 7}},
    {"desc_fallback_real", ENTRY(desc_fallback_entry_real_d), kEveryLevel},
});

constexpr auto md_real_s = this_level({
    {"md_rsq2d", ENTRY(md_rsq2d_entry_s), {2, 3, 4, 5, 6, 7}},
    {"md_rcube3d", ENTRY(md_rcube3d_entry_s), {2, 3, 4, 5, 6, 7}},
    {"md_r3d", ENTRY(md_r3d_entry_s), kEveryLevel},
    {"md_r2d", ENTRY(md_r2d_entry_s), kEveryLevel},
    {"md_r2dilv", ENTRY(md_r2dilv_entry_s), {4, 5, 6, 7}},
    {"desc_fallback_real", ENTRY(desc_fallback_entry_real_s), kEveryLevel},
});

// ---- 1-D lists: the Bluestein method comes after the general fallback ----

constexpr auto d1_complex_d = this_level({
    {"m1d_small_batch", ENTRY(m1d_small_batch_entry_d), {7}},
    {"m1d_pow2_twopass", ENTRY(m1d_pow2_twopass_entry_d), {5, 7}},
    {"m1d_mixradix", ENTRY(m1d_mixradix_entry_d), {4, 5, 6, 7}},
    {"m1d_square_fourstep", ENTRY(m1d_square_fourstep_entry_d), {6}},
    {"m1d_fourstep", ENTRY(m1d_fourstep_entry_d), {6, 7}},
    {"m1d_n96", ENTRY(m1d_n96_entry_d), {4, 5, 7}},
    {"m1d_n168", ENTRY(m1d_n168_entry_d), {4, 5}},
    {"m1d_batchloop", ENTRY(m1d_batchloop_entry_d), {5, 6, 7}},
    {"md_splitmd", ENTRY(md_splitmd_entry), kEveryLevel},
    {"md_splitbatch", ENTRY(md_splitbatch_entry), kEveryLevel},
    {"md_split1d", ENTRY(md_split1d_entry_d), kEveryLevel},
    {"m1d_prim", ENTRY(m1d_prim_entry_d), kEveryLevel},
    {"desc_fallback_1d_complex", ENTRY(desc_fallback_entry_1d_complex_d), kEveryLevel},
    {"m1d_bluestein", ENTRY(m1d_bluestein_entry_d), kEveryLevel},
});

constexpr auto d1_complex_s = this_level({
    {"m1d_small_batch", ENTRY(m1d_small_batch_entry_s), {7}},
    {"m1d_pow2_twopass", ENTRY(m1d_pow2_twopass_entry_s), {5, 7}},
    {"m1d_mixradix", ENTRY(m1d_mixradix_entry_s), {4, 5, 6, 7}},
    {"m1d_square_fourstep", ENTRY(m1d_square_fourstep_entry_s), {6}},
    {"m1d_fourstep", ENTRY(m1d_fourstep_entry_s), {6, 7}},
    {"m1d_n96", ENTRY(m1d_n96_entry_s), {4, 5, 7}},
    {"m1d_n168", ENTRY(m1d_n168_entry_s), {4, 5}},
    {"m1d_batchloop", ENTRY(m1d_batchloop_entry_s), {5, 6, 7}},
    {"md_splitmd", ENTRY(md_splitmd_entry), kEveryLevel},
    {"md_splitbatch", ENTRY(md_splitbatch_entry), kEveryLevel},
    {"md_split1d", ENTRY(md_split1d_entry_s), kEveryLevel},
    {"m1d_prim", ENTRY(m1d_prim_entry_s), kEveryLevel},
    {"desc_fallback_1d_complex", ENTRY(desc_fallback_entry_1d_complex_s), kEveryLevel},
    {"m1d_bluestein", ENTRY(m1d_bluestein_entry_s), kEveryLevel},
});

// The real batch method is built at the AVX-class levels only.
constexpr auto d1_real_d = this_level({
    {"m1d_real_large", ENTRY(m1d_real_large_entry_d), kEveryLevel},
    {"m1d_real_batch", ENTRY(m1d_real_batch_entry_d), {4, 5, 6, 7}},
    {"desc_fallback_1d_real", ENTRY(desc_fallback_entry_1d_real_d), kEveryLevel},
    {"m1d_bluestein_real", ENTRY(m1d_bluestein_real_entry_d), kEveryLevel},
});

constexpr auto d1_real_s = this_level({
    {"m1d_real_large", ENTRY(m1d_real_large_entry_s), kEveryLevel},
    {"m1d_real_batch", ENTRY(m1d_real_batch_entry_s), {4, 5, 6, 7}},
    {"desc_fallback_1d_real", ENTRY(desc_fallback_entry_1d_real_s), kEveryLevel},
    {"m1d_bluestein_real", ENTRY(m1d_bluestein_real_entry_s), kEveryLevel},
});

#undef ENTRY

template <std::size_t N>
const char* name_in(const LevelList<N>& list, const BackendEntry* entry) {
  for (std::size_t i = 0; list.entries[i] != nullptr; ++i)
    if (list.entries[i] == entry) return list.names[i];
  return nullptr;
}

int32_t create_md(Descriptor** handle, int32_t rank, const int64_t* lengths, int32_t precision,
                  int32_t domain, BackendList list) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  if (rank < 1) return PELX_STATUS_BAD_PARAM;
  const int32_t status = desc_create(handle, precision, domain, rank, lengths);
  if (status != PELX_STATUS_OK) return status;
  (*handle)->backend_list = list;
  return PELX_STATUS_OK;
}

int32_t create_1d(Descriptor** handle, int64_t length, int32_t precision, int32_t domain, BackendList list) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  if (length == 0) return PELX_STATUS_BAD_PARAM;
  const int32_t status = desc_create(handle, precision, domain, 1, &length);
  if (status != PELX_STATUS_OK) return status;
  (*handle)->backend_list = list;
  return PELX_STATUS_OK;
}

}  // namespace

const char* desc_backend_name(const BackendEntry* entry) {
  if (entry == nullptr) return nullptr;
  for (const char* name :
       {name_in(md_complex_d, entry), name_in(md_complex_s, entry), name_in(md_real_d, entry),
        name_in(md_real_s, entry), name_in(d1_complex_d, entry), name_in(d1_complex_s, entry),
        name_in(d1_real_d, entry), name_in(d1_real_s, entry)})
    if (name != nullptr) return name;
  return nullptr;
}

int32_t desc_create_complex_d(Descriptor** h, int32_t rank, const int64_t* lengths) {
  return create_md(h, rank, lengths, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, md_complex_d.entries);
}
int32_t desc_create_real_d(Descriptor** h, int32_t rank, const int64_t* lengths) {
  return create_md(h, rank, lengths, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, md_real_d.entries);
}
int32_t desc_create_complex_s(Descriptor** h, int32_t rank, const int64_t* lengths) {
  return create_md(h, rank, lengths, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, md_complex_s.entries);
}
int32_t desc_create_real_s(Descriptor** h, int32_t rank, const int64_t* lengths) {
  return create_md(h, rank, lengths, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, md_real_s.entries);
}
int32_t desc_create_1d_complex_d(Descriptor** h, int64_t length) {
  return create_1d(h, length, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, d1_complex_d.entries);
}
int32_t desc_create_1d_real_d(Descriptor** h, int64_t length) {
  return create_1d(h, length, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, d1_real_d.entries);
}
int32_t desc_create_1d_complex_s(Descriptor** h, int64_t length) {
  return create_1d(h, length, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, d1_complex_s.entries);
}
int32_t desc_create_1d_real_s(Descriptor** h, int64_t length) {
  return create_1d(h, length, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, d1_real_s.entries);
}

}  // namespace pelx::PELX_LEVEL_NS
