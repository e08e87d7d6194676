#include "src/service/version.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace pelx {
namespace {

std::string expected_string() {
  VersionRecord r{};
  svc_version_record(&r);
  return "Orvex(R) Tessaral Version " + std::to_string(r.major) + "." + std::to_string(r.minor) + "." +
         std::to_string(r.update) + " " + r.product_status + " Build " + r.build_date + " for " +
         r.platform_text + " applications";
}

TEST(Version, RecordHoldsTheBuildConstants) {
  VersionRecord r{};
  svc_version_record(&r);
  EXPECT_GE(r.major, 2000);
  EXPECT_GE(r.minor, 0);
  EXPECT_GE(r.update, 0);
  EXPECT_STREQ(r.product_status, "Product");
  EXPECT_STREQ(r.platform_text, "Orvex(R) 64 architecture");
  ASSERT_EQ(std::strlen(r.build_date), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(r.build_date[i] >= '0' && r.build_date[i] <= '9');
  ASSERT_NE(r.processor_text, nullptr);
  svc_version_record(nullptr);  // does nothing
}

TEST(Version, StringIsComposedInOrderAndFitsTheQueryBuffer) {
  const std::string expected = expected_string();
  ASSERT_LT(expected.size(), static_cast<size_t>(kVersionStringSize));

  char buffer[kVersionStringSize];
  std::memset(buffer, 'z', sizeof buffer);
  svc_version_string(buffer, kVersionStringSize);
  EXPECT_EQ(std::string(buffer), expected);

  // Exactly large enough, one byte short, and no room at all.
  const int32_t exact = static_cast<int32_t>(expected.size()) + 1;
  std::memset(buffer, 'z', sizeof buffer);
  svc_version_string(buffer, exact);
  EXPECT_EQ(std::string(buffer), expected);

  std::memset(buffer, 'z', sizeof buffer);
  svc_version_string(buffer, exact - 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[exact - 2], '\0');
  EXPECT_EQ(buffer[exact - 1], 'z');  // nothing written beyond the size given

  std::memset(buffer, 'z', sizeof buffer);
  svc_version_string(buffer, 0);
  EXPECT_EQ(buffer[0], 'z');
  svc_version_string(nullptr, kVersionStringSize);
}

TEST(Version, ProcessorTextNamesTheLevel) {
  for (int32_t code : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
    SCOPED_TRACE(code);
    const std::string text = svc_version_processor_text(code);
    EXPECT_EQ(text.rfind("Orvex(R) ", 0), 0u);
    EXPECT_NE(text.find(" (Orvex(R) "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 19), " enabled processors");
  }
  for (int32_t code : {1, -1, 10, 100}) {
    EXPECT_STREQ(svc_version_processor_text(code), "Orvex(R) Architecture processors") << code;
  }
}

// With the reproducibility mode COMPATIBLE the record names no instruction
// set; the string is the same as everywhere. The mode is read once per
// process, hence the fresh one.
TEST(VersionDeathTest, CompatibleModeGivesTheGenericProcessorText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QRX_CBWR", "COMPATIBLE", 1);
        VersionRecord r{};
        svc_version_record(&r);
        char buffer[kVersionStringSize];
        svc_version_string(buffer, kVersionStringSize);
        const bool ok = std::strcmp(r.processor_text, "Orvex(R) Architecture processors") == 0 &&
                        expected_string() == buffer;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelx
