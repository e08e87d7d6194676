// The version string of the version query and the verbose description of a
// descriptor after a commit (level-neutral, built once; the dispatchers reach
// them as every level's copy).
#include "src/interface/describe.h"

#include <inttypes.h>
#include <string.h>

#include "src/service/stdio.h"
#include "src/service/verbose.h"
#include "src/service/version.h"

namespace pelx {

namespace {
constexpr int32_t kVersionBytes = 198;
constexpr int32_t kDescriptionBytes = 512;

// Appends formatted pieces to a fixed buffer; the first piece that does not
// fit ends the building, and the text built so far stands.
class Description {
 public:
  template <class... Args>
  void add(const char* format, Args... args) {
    if (full_) return;
    const int32_t room = kDescriptionBytes - length_;
    const int32_t n = svc_snprintf(text_ + length_, room, format, args...);
    if (n < 0 || n >= room) {
      text_[length_] = '\0';
      full_ = true;
      return;
    }
    length_ += n;
  }
  const char* text() const { return text_; }

 private:
  char text_[kDescriptionBytes] = {};
  int32_t length_ = 0;
  bool full_ = false;
};

}  // namespace

int32_t desc_version_string_variant(char* buffer, uint64_t size) {
  char local[kVersionBytes];
  svc_version_string(local, kVersionBytes);
  const uint64_t limit = size < kVersionBytes ? size : kVersionBytes;
  for (uint64_t i = 0; i < limit && local[i] != '\0'; ++i) buffer[i] = local[i];
  return 0;
}

int32_t desc_verbose_describe(Descriptor* d) {
  if (*svc_verbose_flag() == 0) return 0;
  const DescriptorMethods* m = d->methods;
  Description text;
  char name[kNameBytes + 1];
  memcpy(name, d->name, kNameBytes);
  name[kNameBytes] = '\0';
  text.add("%s %s %s", "FFT:", name, "| ");
  text.add("%s", d->precision == PELX_PREC_SINGLE ? "s" : d->precision == PELX_PREC_DOUBLE ? "d" : "");
  text.add("%s", d->domain == PELX_DOMAIN_COMPLEX ? "c" : d->domain == PELX_DOMAIN_REAL ? "r" : "");
  text.add("%s", d->placement == PELX_PLACE_INPLACE ? "i" : d->placement == PELX_PLACE_OUTOFPLACE ? "o" : "");
  if (d->domain == PELX_DOMAIN_COMPLEX && d->complex_layout == PELX_LAYOUT_SPLIT) text.add("%s", "/");

  int64_t lengths[8] = {}, in_strides[9] = {}, out_strides[9] = {};
  const int32_t rank = d->rank < 1 ? 0 : d->rank > 7 ? 7 : d->rank;
  m->get_lengths(d, lengths);
  m->get_in_strides(d, in_strides);
  m->get_out_strides(d, out_strides);
  for (int32_t i = rank - 1; i >= 0; --i) {
    text.add(i == rank - 1 ? "%" PRId64 ":%" PRId64 ":%" PRId64 : "x%" PRId64 ":%" PRId64 ":%" PRId64,
             lengths[i], in_strides[1 + i], out_strides[1 + i]);
  }
  int64_t count = 0, in_distance = 0, out_distance = 0;
  m->get_batch(d, &count);
  m->get_in_distance(d, &in_distance);
  m->get_out_distance(d, &out_distance);
  if (static_cast<uint64_t>(count) > 1) {
    text.add("*%" PRId64, count);
    text.add(":%" PRId64 ":%" PRId64, in_distance, out_distance);
  }
  text.add("%s", " |");
  if (!(d->fwd_scale == 1.0) || !(d->bwd_scale == 1.0)) {
    text.add("%s", " F/B SCALE = ");
    text.add("%lg/%lg |", d->fwd_scale, d->bwd_scale);
  }
  if (d->domain == PELX_DOMAIN_REAL && d->conj_layout == PELX_LAYOUT_PACKED_REAL) {
    text.add("%s", " PACK = ");
    text.add("%s", d->packed_format == PELX_PACKED_CCS    ? "CCS |"
                   : d->packed_format == PELX_PACKED_PACK ? "PACK |"
                   : d->packed_format == PELX_PACKED_PERM ? "PERM |"
                                                          : "");
  }
  if (d->workspace != PELX_POLICY_ALLOW) {
    text.add("%s", " WSPACE = ");
    text.add("%s", d->workspace == PELX_POLICY_AVOID ? "AVOID |" : d->workspace == 53 ? "NONE |" : "");
  }
  if (d->option_flags & kOptionDestroyInput) {
    text.add("%s", " DESTRUCT = ");
    text.add("%s", "ALLOW |");
  }
  if (d->commit_status != PELX_STATE_COMMITTED) {
    text.add("%s", " STATUS = ");
    text.add("%s", d->commit_status == PELX_STATE_UNCOMMITTED ? "UNCOMMITTED |" : "");
  }
  int64_t thread_limit = 0;
  m->get_thread_limit(d, &thread_limit);
  text.add("%s", " THR_LIMIT = ");
  text.add("%" PRId64 " |", thread_limit);
  svc_verbose_print_line(0, text.text(), 0.0);
  return 0;
}

}  // namespace pelx
