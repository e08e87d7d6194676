#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "src/service/env.h"

namespace pelx {
namespace {

class Environment : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv(kName); }
  static constexpr const char* kName = "PELX_TEST_ENVIRONMENT_VALUE";
};

struct EnvCase {
  const char* value;  // null: unset
  int32_t size;
  int32_t result;
  const char* buffer;  // expected buffer contents (null: untouched)
};

// Fits: the length. Unset or empty: 0 and an empty buffer. Too long: minus the
// size it needs (terminator included) and an empty buffer. Size 0: the buffer
// is never written.
TEST_F(Environment, ReportsLengthOrNeededSize) {
  const std::string v29(29, 'a'), v30(30, 'b');
  const EnvCase cases[] = {
      {v29.c_str(), 30, 29, v29.c_str()},
      {v30.c_str(), 30, -31, ""},
      {"", 30, 0, ""},
      {nullptr, 30, 0, ""},
      {"abc", 0, -4, nullptr},
      {nullptr, 0, 0, nullptr},
      {"abc", -5, -4, nullptr},
      {"abc", 4, 3, "abc"},
      {"abcd", 4, -5, ""},
  };
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + " size " + std::to_string(c.size));
    if (c.value)
      setenv(kName, c.value, 1);
    else
      unsetenv(kName);
    char buffer[64];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(svc_getenv(kName, buffer, c.size), c.result);
    if (c.buffer)
      EXPECT_STREQ(buffer, c.buffer);
    else
      EXPECT_EQ(buffer[0], 'z');
  }
}

TEST_F(Environment, PathVariantReadsTheSameInAnOrdinaryProcess) {
  setenv(kName, "/tmp/trace.txt", 1);
  char buffer[64];
  EXPECT_EQ(svc_getenv_path(kName, buffer, sizeof buffer), 14);
  EXPECT_STREQ(buffer, "/tmp/trace.txt");
}

}  // namespace
}  // namespace pelx
