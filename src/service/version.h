// The library's identity: a record of version numbers and texts (printed by
// the verbose banner with the instruction set in use) and the one-line
// version string callers read through the version parameter.
#pragma once

#include <cstdint>

#include "pelx.h"

namespace pelx {

struct VersionRecord {
  int32_t major;  // a four-digit year
  int32_t minor;
  int32_t update;              // 0: no update
  const char* product_status;  // "Product"
  const char* build_date;      // eight digits: year, month, day
  const char* processor_text;  // the instruction set the library runs with
  const char* platform_text;   // "Orvex(R) 64 architecture"
};

// Size of the buffer the version query fills (the length the public header
// tells callers to provide).
inline constexpr int32_t kVersionStringSize = PELX_VERSION_LENGTH;

// Fills `record`; a null pointer does nothing.
void svc_version_record(VersionRecord* record);

// The processor text for a CPU-type code (6 and 7 refined to 8 and 9 for the
// E1 and VNNI variants); the generic text for any other code.
const char* svc_version_processor_text(int32_t code);

// Writes the version string and its terminator into `buffer` of `size`
// bytes. A buffer too small for it is left holding an empty string; a null
// buffer or a size below 1 is left untouched.
void svc_version_string(char* buffer, int32_t size);

}  // namespace pelx
