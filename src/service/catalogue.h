// The library's numbered messages and its three printers.
//
// Messages are named by their row index in the built-in catalogue; a printer
// formats the row's text with the caller's arguments and writes it to
// standard output followed by a newline. Two further printers write
// free-format text (the verbose banner and trace lines) to standard output or
// to an open file. Every printer formats into a buffer of its own call, so
// prints from several threads never share storage; no printer reports a
// status.
#pragma once

#include <array>
#include <cstdint>

#include "src/platform/file.h"

namespace pelx {

// One row of the catalogue.
struct CatalogueEntry {
  const char* text;   // printf-style format filled from the caller's arguments
  uint32_t id;        // the row's index plus one; the last row holds 0
  uint32_t severity;  // class of the message; carried, never consulted
};

// Number of rows; valid indices are 0 to kMessageCatalogueRows - 1.
inline constexpr int32_t kMessageCatalogueRows = 1415;

// The built-in catalogue, indexed by message number.
extern const std::array<CatalogueEntry, kMessageCatalogueRows> MESSAGE_CATALOGUE;

// Rows this library prints.
inline constexpr int32_t MSG_EMPTY = 0;
inline constexpr int32_t MSG_CNR_MODE_INVALID = 1209;     // no argument
inline constexpr int32_t MSG_SYSTEM_REQUIREMENTS = 1210;  // no argument; followed by 1211
inline constexpr int32_t MSG_SSE2_REQUIRED = 1211;        // no argument
inline constexpr int32_t MSG_CPU_NOT_SUPPORTED = 1213;    // int32 CPU-type code

// Rows of the interface status texts: status s (0 to 9) has row
// MSG_STATUS_FIRST + s; MSG_STATUS_OTHER serves any other status.
inline constexpr int32_t MSG_STATUS_FIRST = 761;
inline constexpr int32_t MSG_STATUS_OTHER = 771;

// Size of a printer's formatting buffer: a text keeps at most 511 characters.
inline constexpr int32_t kMessageBufferSize = 512;

// The text of row `index`, or null when `index` names no row.
const char* svc_catalogue_text(int32_t index);

// Prints catalogue message `index` with its conversions filled from the
// arguments, then a newline, flushing every stream after each. Index 0 (and an
// index that names no row) prints only the newline.
void svc_print_message(int32_t index, ...);

// Formats `format` with the `count` arguments that follow and writes the text
// to standard output, then flushes every stream. A count of 0 or less prints
// nothing. No newline is added.
void svc_print_formatted(const char* format, int32_t count, ...) __attribute__((format(printf, 1, 3)));

// As svc_print_formatted, but appends the text to `file` in one write. The
// file is neither flushed nor closed here.
void svc_fprint_formatted(PlatFile file, const char* format, int32_t count, ...)
    __attribute__((format(printf, 2, 4)));

}  // namespace pelx
