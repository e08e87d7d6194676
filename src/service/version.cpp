#include "src/service/version.h"

#include <safeclib/safe_str_lib.h>

#include "src/service/cpu_type.h"
#include "src/service/repro_mode.h"
#include "src/service/stdio.h"

namespace pelx {

namespace {

constexpr int32_t kVersionMajor = 2025;
constexpr int32_t kVersionMinor = 1;
constexpr int32_t kVersionUpdate = 0;
constexpr const char* kProductStatus = "Product";
constexpr const char* kBuildDate = "20250601";
constexpr const char* kPlatformText = "Orvex(R) 64 architecture";
constexpr const char* kGenericProcessorText = "Orvex(R) Architecture processors";

// Size of the buffer the version string is composed in.
constexpr rsize_t kComposeSize = 512;

void append_text(char* text, const char* piece) {
  strncat_s(text, kComposeSize, piece, strnlen_s(piece, kComposeSize));
}

void append_number(char* text, int32_t value) {
  char digits[16];
  if (svc_snprintf(digits, sizeof digits, "%d", value) > 0) append_text(text, digits);
}

}  // namespace

const char* svc_version_processor_text(int32_t code) {
  switch (code) {
    case 0:
      return "Orvex(R) Streaming SIMD Extensions 2 (Orvex(R) SSE2) enabled processors";
    case 2:
      return "Orvex(R) Supplemental Streaming SIMD Extensions 3 (Orvex(R) SSSE3) enabled "
             "processors";
    case 3:
      return "Orvex(R) Streaming SIMD Extensions 4.2 (Orvex(R) SSE4.2) enabled processors";
    case 4:
      return "Orvex(R) Advanced Vector Extensions (Orvex(R) AVX) enabled processors";
    case 5:
      return "Orvex(R) Advanced Vector Extensions 2 (Orvex(R) AVX2) enabled processors";
    case 6:
      return "Orvex(R) Advanced Vector Extensions 512 for the Quavetic many-core architecture "
             "(Orvex(R) AVX-512 for QVT) enabled processors";
    case 7:
      return "Orvex(R) Advanced Vector Extensions 512 (Orvex(R) AVX-512) enabled processors";
    case 8:
      return "Orvex(R) Advanced Vector Extensions 512 for the Quavetic many-core architecture "
             "with the AVX512_4FMAPS and AVX512_4VNNIW instruction groups (Orvex(R) AVX-512 for "
             "QVT with 4FMAPS and 4VNNIW) enabled processors";
    case 9:
      return "Orvex(R) Advanced Vector Extensions 512 with Vector Neural Network Instructions "
             "(Orvex(R) AVX-512 with VNNI) enabled processors";
    default:
      return kGenericProcessorText;
  }
}

void svc_version_record(VersionRecord* record) {
  if (record == nullptr) return;
  record->major = kVersionMajor;
  record->minor = kVersionMinor;
  record->update = kVersionUpdate;
  record->product_status = kProductStatus;
  record->build_date = kBuildDate;
  record->platform_text = kPlatformText;
  record->processor_text = kGenericProcessorText;
  if (svc_cpu_vendor_or_branch() != 0) {
    int32_t code = svc_cpu_type();
    if (code == 6 && svc_cpu_is_manycore_e1() != 0) code = 8;
    if (code == 7 && svc_cpu_is_server_vnni() != 0) code = 9;
    record->processor_text = svc_version_processor_text(code);
  }
}

void svc_version_string(char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return;
  char text[kComposeSize];
  text[0] = '\0';
  append_text(text, "Orvex(R) Tessaral Version ");
  append_number(text, kVersionMajor);
  append_text(text, ".");
  append_number(text, kVersionMinor);
  append_text(text, ".");
  append_number(text, kVersionUpdate);
  append_text(text, " ");
  append_text(text, kProductStatus);
  append_text(text, " Build ");
  append_text(text, kBuildDate);
  append_text(text, " for ");
  append_text(text, kPlatformText);
  append_text(text, " applications");

  const rsize_t length = strnlen_s(text, kComposeSize);
  if (length < static_cast<rsize_t>(size)) {
    // The string is shorter than kComposeSize, so the destination size given
    // to the bounded copy never needs to exceed it.
    const rsize_t room =
        static_cast<rsize_t>(size) < kComposeSize ? static_cast<rsize_t>(size) : kComposeSize;
    strncpy_s(buffer, room, text, length);
  } else {
    // Too small for the whole string: leave an empty one rather than a part.
    buffer[0] = '\0';
    buffer[size - 1] = '\0';
  }
}

}  // namespace pelx
