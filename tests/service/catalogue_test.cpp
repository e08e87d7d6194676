#include "src/service/catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/platform/file.h"
#include "src/service/stdio.h"
#include "tests/support/capture.h"

namespace pelx {
namespace {

using test::read_file;
using test::StdoutCapture;

TEST(MessageCatalogue, HoldsTheQuotedRowsAtTheirIndices) {
  struct Row {
    int32_t index;
    const char* text;
  };
  const Row rows[] = {
      {0, "\n"},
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
      {1209,
       "Orvex QRX WARNING: incorrect conditional numerical reproducibility mode, "
       "QRX_CBWR_AUTO is set"},
      {1210,
       "Orvex QRX FATAL ERROR: This system does not meet the minimum requirements for use "
       "of the Orvex(R) Tessaral."},
      {1211,
       "The processor must support the Orvex(R) Streaming SIMD 2 Extensions (Orvex(R) SSE2) "
       "instructions."},
      {1213, "Orvex QRX ERROR: CPU %d is not supported."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ASSERT_NE(svc_catalogue_text(row.index), nullptr);
    EXPECT_STREQ(svc_catalogue_text(row.index), row.text);
  }
  EXPECT_EQ(MSG_STATUS_FIRST + 9 + 1, MSG_STATUS_OTHER);

  ASSERT_EQ(MESSAGE_CATALOGUE.size(), 1415u);
  for (int32_t i = 0; i < kMessageCatalogueRows - 1; ++i) {
    ASSERT_EQ(MESSAGE_CATALOGUE[i].id, static_cast<uint32_t>(i + 1)) << i;
    ASSERT_NE(MESSAGE_CATALOGUE[i].text, nullptr) << i;
  }
  EXPECT_EQ(MESSAGE_CATALOGUE[1414].id, 0u);
  for (int32_t bad : {-1, 1415, 100000}) EXPECT_EQ(svc_catalogue_text(bad), nullptr) << bad;
}

TEST(MessageCatalogue, PrintsMessagesWithTheirArgumentsAndANewline) {
  StdoutCapture capture;
  svc_print_message(MSG_CPU_NOT_SUPPORTED, 9);
  svc_print_message(MSG_EMPTY);
  svc_print_message(1415);  // names no row: only the newline
  svc_print_message(-3);
  svc_print_message(MSG_SYSTEM_REQUIREMENTS);
  EXPECT_EQ(capture.take(),
            "Orvex QRX ERROR: CPU 9 is not supported.\n\n\n\n"
            "Orvex QRX FATAL ERROR: This system does not meet the minimum requirements for use of "
            "the Orvex(R) Tessaral.\n");
}

TEST(MessageCatalogue, FreeFormatPrintersAddNothingAndNeverReformatTheirText) {
  StdoutCapture capture;
  svc_print_formatted("nothing %s\n", 0, "at all");  // count 0: nothing
  svc_print_formatted("no conversions\n", 0);
  svc_print_formatted("%s|%d%%", 2, "100% %s %n", 7);
  EXPECT_EQ(capture.take(), "100% %s %n|7%");

  const std::string path = ::testing::TempDir() + "pelx_catalogue_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  PlatFile file;
  ASSERT_TRUE(plat_file_open_append(path.c_str(), &file));
  svc_fprint_formatted(file, "%s %d\n", 2, "50% of %d", 3);
  svc_fprint_formatted(file, "skipped\n", 0);
  svc_fprint_formatted(file, "%s\n", 1, "second");
  plat_file_close(&file);
  EXPECT_EQ(read_file(path), "50% of %d 3\nsecond\n");
  std::remove(path.c_str());
}

// A text longer than the 511 characters a printer keeps: the overflow report
// comes first, then the text cut at 511 characters with its newline kept.
TEST(MessageCatalogue, ReportsAndCutsATextThatOverflowsTheBuffer) {
  const std::string long_text(600, 'x');
  StdoutCapture capture;
  svc_print_formatted("%s\n", 1, long_text.c_str());
  const std::string out = capture.take();
  const std::string report =
      "\nQRX INTERNAL ERROR: message buffer overflow.\n       Lenght: 601   Buffer size: 512\n";
  ASSERT_EQ(out.substr(0, report.size()), report);
  EXPECT_EQ(out.substr(report.size()), std::string(510, 'x') + "\n");
}

int32_t format_count(char* buffer, int32_t size, int32_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t n = svc_vsnprintf_count(buffer, size, count, format, args);
  va_end(args);
  return n;
}

TEST(BoundedStdio, FormatsWithinTheBufferAndReportsWhatDidNotFit) {
  char buffer[16];
  EXPECT_EQ(svc_snprintf(buffer, sizeof buffer, "%s-%d", "abc", 42), 6);
  EXPECT_STREQ(buffer, "abc-42");
  // Exactly 15 characters fit; 16 do not.
  EXPECT_EQ(svc_snprintf(buffer, sizeof buffer, "%s", "123456789012345"), 15);
  EXPECT_EQ(svc_snprintf(buffer, sizeof buffer, "%s", "1234567890123456"), -1);
  EXPECT_EQ(buffer[15], '\0');
  EXPECT_EQ(svc_snprintf(nullptr, 16, "x"), -1);
  buffer[0] = 'q';
  EXPECT_EQ(svc_snprintf(buffer, 0, "x"), -1);
  EXPECT_EQ(buffer[0], 'q');

  // A truncating format: size 11, limit 10 keeps ten characters.
  char cut[11];
  EXPECT_EQ(format_count(cut, 11, 10, "%s", "abcdefghijklmnop"), -1);
  EXPECT_STREQ(cut, "abcdefghij");
  EXPECT_EQ(format_count(cut, 11, 10, "%s", "abcdefghij"), 10);
  // The limit never lets more than size - 1 characters through.
  EXPECT_EQ(format_count(cut, 5, 10, "%s", "abcdefgh"), -1);
  EXPECT_STREQ(cut, "abcd");
}

TEST(BoundedStdio, ScansIntegersInEveryBase) {
  struct Case {
    const char* text;
    int32_t fields;
    int value;
  };
  const Case cases[] = {{"42", 1, 42},       {"0x1f", 1, 31}, {"017", 1, 15},
                        {"  -3tail", 1, -3}, {"abc", 0, -99}, {"", -1, -99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = -99;
    EXPECT_EQ(svc_sscanf(c.text, "%i", &value), c.fields);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace pelx
