#include "src/service/verbose.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture.h"

namespace pelx {
namespace {

using test::read_file;
using test::StdoutCapture;

// In a death-test child: reports a mismatch on standard error (shown by the
// parent when the child fails) and tells whether the check held.
bool check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "check failed: %s\n", what.c_str());
  return ok;
}

// The banner: version, build, platform and processor, the system word, the
// frequency with two decimals, then `tail` (interface word and threading).
bool banner_matches(const std::string& banner, const std::string& tail) {
  if (banner.rfind("QRX_VERBOSE Orvex(R) QRX ", 0) != 0) return false;
  if (banner.find(" Product build ") == std::string::npos) return false;
  if (banner.find(" for Orvex(R) 64 architecture ") == std::string::npos) return false;
  size_t at = banner.find("processors, Lin ");
  if (at == std::string::npos) return false;
  at += std::strlen("processors, Lin ");
  const size_t point = banner.find('.', at);
  if (point == std::string::npos || point == at || point + 3 > banner.size()) return false;
  for (size_t i = at; i < point + 3; ++i) {
    if (i != point && (banner[i] < '0' || banner[i] > '9')) return false;
  }
  return banner.substr(point + 3) == "GHz" + tail;
}

// The switch is read once per process, so each value runs in a fresh one.
TEST(VerboseDeathTest, SwitchIsOnOnlyForAWholeValueOfExactlyOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;  // null: unset
    int32_t on;
  };
  const Case cases[] = {{"1", 1},  {"0x1", 1}, {"01", 1}, {" 1", 1}, {"+1", 1}, {"2", 0},
                        {"1 ", 0}, {"on", 0},  {"", 0},   {"0", 0},  {"1x", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? std::string("QRX_VERBOSE='") + c.value + "'" : "unset");
    EXPECT_EXIT(
        {
          if (c.value)
            setenv("QRX_VERBOSE", c.value, 1);
          else
            unsetenv("QRX_VERBOSE");
          const bool ok = *svc_verbose_flag() == c.on;
          // Read once: a later change is not seen.
          setenv("QRX_VERBOSE", c.on ? "0" : "1", 1);
          _exit(ok && *svc_verbose_flag() == c.on ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(Verbose, FormatAppendCutsAtTheEndOfTheRoom) {
  char buffer[10];
  int32_t remaining = 9;
  char* cursor = svc_format_append(buffer, &remaining, "%s", "12345");
  EXPECT_EQ(cursor, buffer + 5);
  EXPECT_EQ(remaining, 4);
  cursor = svc_format_append(cursor, &remaining, "%d", 67890);
  EXPECT_EQ(cursor, buffer + 9);
  EXPECT_EQ(remaining, 0);
  EXPECT_STREQ(buffer, "123456789");
  // With no room left only the terminator is written.
  cursor = svc_format_append(cursor, &remaining, "%s", "more");
  EXPECT_EQ(cursor, buffer + 9);
  EXPECT_STREQ(buffer, "123456789");
}

TEST(Verbose, StateTextTimeField) {
  struct Case {
    double seconds;
    const char* shown;
  };
  const Case cases[] = {{0.0, "0.00s"}, {-2.0, "0.00s"},    {1.0, "1000.00ms"}, {0.5, "500.00ms"},
                        {2.5, "2.50s"}, {5e-4, "500.00us"}, {2e-7, "200ns"},    {1e-6, "1000ns"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    char state[kVerboseTextSize];
    svc_verbose_state_text(state, c.seconds);
    EXPECT_EQ(std::string(state).substr(0, std::string(state).find(' ')), c.shown);
  }
}

TEST(Verbose, BrandStringFrequency) {
  struct Case {
    const char* text;  // placed at `offset` in a window of blanks
    int offset;
    double ghz;
  };
  const Case cases[] = {
      {"3.60GHz", 0, 3.6},    {"3.60GHz", 9, 3.6},    {"3600MHz", 0, 3.6}, {"3600MHz", 9, 3.6},
      {" @ 3.60GHz", 0, 3.6}, {"1.25THz", 2, 1250.0}, {"1.5 kHz", 0, 0.0},  // not a unit the scan knows
      {"3.6GHz", 0, 0.0},  // the unit letter before position 4
      {"Processor", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset));
    char window[16];
    std::memset(window, ' ', sizeof window);
    std::memcpy(window + c.offset, c.text, std::strlen(c.text));
    EXPECT_DOUBLE_EQ(svc_brand_frequency(window), c.ghz);
  }
  // A window that starts with a terminator holds no brand text at all.
  char empty[16] = {};
  std::memcpy(empty + 4, "3.60GHz", 7);
  EXPECT_EQ(svc_brand_frequency(empty), 0.0);
}

TEST(Verbose, BannerNamesTheInterfaceKind) {
  struct Case {
    int32_t kind;
    const char* tail;
  };
  const Case cases[] = {{0, " sequential"},
                        {1, " lp64 sequential"},
                        {2, " ilp64 sequential"},
                        {-1, " cdecl sequential"},
                        {-2, " stdcall sequential"},
                        {26, " iface1a sequential"},
                        {-3, " ifacefffffffd sequential"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    char banner[kVerboseTextSize];
    svc_verbose_banner_text(banner, c.kind);
    EXPECT_TRUE(banner_matches(banner, c.tail)) << banner;
  }
}

// Where the trace goes, by QRX_VERBOSE_OUTPUT_FILE. Each case runs in a fresh
// process: the banner is written once per process and the name read once.
TEST(VerboseDeathTest, WritesBannerOnceThenOneLinePerCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum class Target { kUnset, kFile, kDirectory, kSymlink };
  const Target cases[] = {Target::kUnset, Target::kFile, Target::kDirectory, Target::kSymlink};
  for (Target target : cases) {
    SCOPED_TRACE(static_cast<int>(target));
    EXPECT_EXIT(
        {
          const std::string base = ::testing::TempDir() + "pelx_verbose_" + std::to_string(getpid());
          const std::string file = base + ".log";
          const std::string link = base + ".link";
          const std::string link_target = base + ".target";
          unsetenv("QRX_CBWR");
          unsetenv("QRX_DISABLE_FAST_MM");
          setenv("QRX_VERBOSE", "1", 1);
          umask(022);
          switch (target) {
            case Target::kUnset:
              unsetenv("QRX_VERBOSE_OUTPUT_FILE");
              break;
            case Target::kFile:
              setenv("QRX_VERBOSE_OUTPUT_FILE", file.c_str(), 1);
              break;
            case Target::kDirectory:
              setenv("QRX_VERBOSE_OUTPUT_FILE", ::testing::TempDir().c_str(), 1);
              break;
            case Target::kSymlink:
              if (symlink(link_target.c_str(), link.c_str()) != 0) _exit(2);
              setenv("QRX_VERBOSE_OUTPUT_FILE", link.c_str(), 1);
              break;
          }

          StdoutCapture capture;
          svc_verbose_print_line(0, "FFT: first | dci64:1:1 |", 0.0);
          svc_verbose_print_line(0, "FFT: 100% %s %n |", 0.5);
          const std::string out = capture.take();
          const std::string written = target == Target::kFile ? read_file(file) : out;

          const std::string warning = "QRX_VERBOSE WARNING: unable to open output file. Print to STDOUT\n";
          const bool warned = target == Target::kDirectory || target == Target::kSymlink;
          const std::string state = " CNR:OFF Dyn:1 FastMM:1 TID:0  NThr:1\n";
          const std::string lines = (warned ? warning : "") + "QRX_VERBOSE FFT: first | dci64:1:1 | 0.00s" +
                                    state + (warned ? warning : "") +
                                    "QRX_VERBOSE FFT: 100% %s %n | 500.00ms" + state;
          // The banner comes first (after its warning), then the two lines.
          std::string rest = written;
          bool ok = true;
          if (warned) {
            ok = check(rest.rfind(warning, 0) == 0, "no warning before the banner") && ok;
            rest = rest.substr(std::min(rest.size(), warning.size()));
          }
          const size_t end = rest.find('\n');
          ok = check(end != std::string::npos && banner_matches(rest.substr(0, end), " sequential"),
                     "banner:\n" + written) &&
               ok;
          ok = check(end != std::string::npos && rest.substr(end + 1) == lines, "lines:\n" + written) && ok;
          if (target == Target::kFile) {
            ok = check(out.empty(), "stdout:\n" + out) && ok;
            struct stat st {};
            ok = check(stat(file.c_str(), &st) == 0 && (st.st_mode & 0777) == 0644, "mode") && ok;
          }
          if (target == Target::kSymlink) {
            // The link was not followed: its target was never created.
            ok = check(access(link_target.c_str(), F_OK) != 0, "link followed") && ok;
          }
          std::remove(file.c_str());
          std::remove(link.c_str());
          std::remove(link_target.c_str());
          _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Threads tracing at once: one banner, first, and every line whole. Runs in
// a death-test child; returns its exit code.
int trace_from_threads() {
  const std::string file = ::testing::TempDir() + "pelx_verbose_mt_" + std::to_string(getpid()) + ".log";
  unsetenv("QRX_CBWR");
  unsetenv("QRX_DISABLE_FAST_MM");
  setenv("QRX_VERBOSE_OUTPUT_FILE", file.c_str(), 1);
  constexpr int kThreads = 4;
  constexpr int kLines = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        const std::string call = "T" + std::to_string(t) + "-" + std::to_string(i);
        svc_verbose_print_line(0, call.c_str(), 0.0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      expected.insert("QRX_VERBOSE T" + std::to_string(t) + "-" + std::to_string(i) +
                      " 0.00s CNR:OFF Dyn:1 FastMM:1 TID:0  NThr:1");
    }
  }
  const std::string written = read_file(file);
  std::remove(file.c_str());
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(written.substr(at, end - at));
  }
  if (!check(!lines.empty() && banner_matches(lines[0], " sequential"), written)) return 1;
  const std::set<std::string> seen(lines.begin() + 1, lines.end());
  return check(lines.size() == expected.size() + 1 && seen == expected, written) ? 0 : 1;
}

TEST(VerboseDeathTest, ConcurrentLinesStayWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(trace_from_threads()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelx
