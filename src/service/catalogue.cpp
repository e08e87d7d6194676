#include "src/service/catalogue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/service/stdio.h"

namespace pelx {

namespace {

// Severity class of every row; the printers never consult it.
constexpr uint32_t kSeverityDefault = 4;

struct QuotedRow {
  int32_t index;
  const char* text;
};

// The rows this library prints or whose texts its status vocabulary names.
// Every other row is reserved and holds an empty text.
constexpr QuotedRow kQuotedRows[] = {
    {MSG_EMPTY, "\n"},
    {761, "Orvex QRX PELX SUCCESS: No error"},
    {762, "Orvex QRX PELX ERROR: Not enough memory to allocate"},
    {763, "Orvex QRX PELX ERROR: Invalid configuration parameters"},
    {764, "Orvex QRX PELX ERROR: Inconsistent configuration parameters"},
    {765, "Orvex QRX PELX ERROR: Error in OpenMP"},
    {766, "Orvex QRX PELX ERROR: Descriptor is uncommitted or corrupted"},
    {767, "Orvex QRX PELX ERROR: Functionality is not implemented"},
    {768, "Orvex QRX PELX ERROR: Internal error"},
    {769, "Orvex QRX PELX ERROR: Configuration parameter PELX_NUMBER_OF_USER_THREADS is not set "},
    {770, "Orvex QRX PELX ERROR: Size of one of transform dimensions exceeds 2^32 (32 bits)"},
    {771, "Orvex QRX PELX ERROR: Incorrect status"},
    {MSG_CNR_MODE_INVALID,
     "Orvex QRX WARNING: incorrect conditional numerical reproducibility mode, QRX_CBWR_AUTO is "
     "set"},
    {MSG_SYSTEM_REQUIREMENTS,
     "Orvex QRX FATAL ERROR: This system does not meet the minimum requirements for use of the "
     "Orvex(R) Tessaral."},
    {MSG_SSE2_REQUIRED,
     "The processor must support the Orvex(R) Streaming SIMD 2 Extensions (Orvex(R) SSE2) "
     "instructions."},
    {MSG_CPU_NOT_SUPPORTED, "Orvex QRX ERROR: CPU %d is not supported."},
};

constexpr std::array<CatalogueEntry, kMessageCatalogueRows> build_catalogue() {
  std::array<CatalogueEntry, kMessageCatalogueRows> rows{};
  for (int32_t i = 0; i < kMessageCatalogueRows; ++i) {
    rows[i] = CatalogueEntry{"", static_cast<uint32_t>(i + 1), kSeverityDefault};
  }
  rows[kMessageCatalogueRows - 1].id = 0;
  for (const QuotedRow& row : kQuotedRows) rows[row.index].text = row.text;
  return rows;
}

// Formats into `buffer` (kMessageBufferSize bytes). A text too long for it is
// reported on standard output and kept cut at 511 characters; when the format
// ends a line, the cut text still ends it, so the next line is not joined on.
void format_message(char* buffer, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  buffer[0] = '\0';
  if (svc_vsnprintf(buffer, kMessageBufferSize, format, args) < 0) {
    const int needed = std::vsnprintf(nullptr, 0, format, again);
    if (needed >= kMessageBufferSize) {
      svc_printf("%s", "\nQRX INTERNAL ERROR: message buffer overflow.");
      svc_printf("\n       Lenght: %d   Buffer size: %d\n", needed, kMessageBufferSize);
      const size_t format_length = std::strlen(format);
      if (format_length > 0 && format[format_length - 1] == '\n') {
        buffer[kMessageBufferSize - 2] = '\n';
      }
    }
  }
  va_end(again);
}

}  // namespace

constinit const std::array<CatalogueEntry, kMessageCatalogueRows> MESSAGE_CATALOGUE = build_catalogue();

const char* svc_catalogue_text(int32_t index) {
  if (index < 0 || index >= kMessageCatalogueRows) return nullptr;
  return MESSAGE_CATALOGUE[index].text;
}

void svc_print_message(int32_t index, ...) {
  // Index 0, and an index that names no row, print only the closing newline.
  const char* text = index == MSG_EMPTY ? nullptr : svc_catalogue_text(index);
  if (text != nullptr) {
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, index);
    format_message(buffer, text, args);
    va_end(args);
    svc_printf("%s", buffer);
  }
  svc_printf("%s", "\n");
}

void svc_print_formatted(const char* format, int32_t count, ...) {
  if (count <= 0 || format == nullptr) return;
  char buffer[kMessageBufferSize];
  va_list args;
  va_start(args, count);
  format_message(buffer, format, args);
  va_end(args);
  svc_printf("%s", buffer);
}

void svc_fprint_formatted(PlatFile file, const char* format, int32_t count, ...) {
  if (count <= 0 || format == nullptr) return;
  char buffer[kMessageBufferSize];
  va_list args;
  va_start(args, count);
  format_message(buffer, format, args);
  va_end(args);
  plat_file_write(file, buffer, std::strlen(buffer));
}

}  // namespace pelx
