#include "src/service/verbose.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "src/platform/clock.h"
#include "src/platform/file.h"
#include "src/service/catalogue.h"
#include "src/service/env.h"
#include "src/service/lock.h"
#include "src/service/memory.h"
#include "src/service/repro_mode.h"
#include "src/service/stdio.h"
#include "src/service/threading.h"
#include "src/service/version.h"

namespace pelx {

namespace {

// The frequency the processor's brand string names (its last sixteen
// characters, CPUID leaf 0x80000004), or 0 when it names none.
double brand_string_frequency() {
  uint32_t regs[4];
  char window[16] = {};
  plat_cpuid(0x80000000u, regs);
  if (regs[0] >= 0x80000004u) {
    plat_cpuid(0x80000004u, regs);
    std::memcpy(window, regs, sizeof window);
  }
  return svc_brand_frequency(window);
}

// Sizes of the buffers the settings are read into.
constexpr int32_t kSwitchBufferSize = 128;
constexpr int32_t kFileNameSize = 260;
// Size of the buffers of the hexadecimal fallback words.
constexpr int32_t kFallbackWordSize = 31;

int32_t g_switch = -1;
std::atomic<int32_t> g_switch_read{0};
SvcLock g_switch_lock{0};

char g_file_name[kFileNameSize];
std::atomic<int32_t> g_file_read{0};
SvcLock g_file_lock{0};

std::atomic<int32_t> svc_verbose_banner_done{0};
SvcLock svc_verbose_banner_lock{0};

// Time-stamp counter frequency in GHz; -1 until calibrated, 0 when no time
// base could be found.
std::atomic<double> svc_tsc_frequency{-1.0};
// Operations per second of the last frequency measurement.
std::atomic<double> svc_cpu_rate_cache{-1.0};

// How long the time-stamp counter is watched against the monotonic clock.
constexpr uint64_t kCalibrationNs = 100000000;  // 100 ms
// Measurements whose duration is not positive before the estimate gives up.
constexpr int kMeasureAttempts = 16;

// Writes one formatted text to the trace output: appended to the named file,
// or on standard output when no file is named or it cannot be opened.
template <class... Args>
void verbose_write(const char* format, Args... args) {
  constexpr int32_t count = sizeof...(Args);
  const char* name = svc_verbose_file();
  if (name[0] != '\0') {
    PlatFile file;
    if (plat_file_open_append(name, &file)) {
      svc_fprint_formatted(file, format, count, args...);
      plat_file_close(&file);
      return;
    }
    svc_print_formatted("QRX_VERBOSE WARNING: %s\n", 1, "unable to open output file. Print to STDOUT");
  }
  svc_print_formatted(format, count, args...);
}

const char* cnr_word(int32_t mode, char* fallback) {
  switch (mode) {
    case CBWR_OFF:
      return "OFF";
    case CBWR_AUTO:
      return "AUTO";
    case CBWR_COMPATIBLE:
      return "COMPATIBLE";
    case CBWR_SSE2:
      return "SSE2";
    case CBWR_SSSE3:
      return "SSSE3";
    case CBWR_SSE4_1:
      return "SSE4_1";
    case CBWR_SSE4_2:
      return "SSE4_2";
    case CBWR_AVX:
      return "AVX";
    case CBWR_AVX2:
      return "AVX2";
    case CBWR_AVX512_QVT:
      return "AVX512_QVT";
    case CBWR_AVX512:
      return "AVX512";
    case CBWR_AVX512_QVT_E1:
      return "AVX512_QVT_E1";
    case CBWR_AVX512_E1:
      return "AVX512_E1";
    default:
      svc_snprintf(fallback, kFallbackWordSize, "?%x", static_cast<unsigned>(mode));
      return fallback;
  }
}

// Seconds of the time-stamp counter, from its calibrated frequency.
double tsc_seconds(double ghz) { return static_cast<double>(plat_read_tsc_serialised()) / (ghz * 1e9); }

// Calibrates the time-stamp counter against the monotonic clock; falls back
// to the brand string's frequency, or 0 when neither gives one.
double calibrate_tsc() {
  const uint64_t q0 = plat_monotonic_ns();
  const uint64_t s0 = plat_read_tsc_serialised();
  uint64_t q1;
  do {
    q1 = plat_monotonic_ns();
  } while (q1 - q0 < kCalibrationNs);
  const uint64_t s1 = plat_read_tsc_serialised();
  if (q1 <= q0 || s1 <= s0) {
    return brand_string_frequency();
  }
  return static_cast<double>(s1 - s0) / static_cast<double>(q1 - q0);
}

}  // namespace

const int32_t* svc_verbose_flag() {
  svc_once(&g_switch_read, &g_switch_lock, [] {
    char value[kSwitchBufferSize];
    int32_t on = 0;
    if (svc_getenv("QRX_VERBOSE", value, kSwitchBufferSize) > 0) {
      char* end = nullptr;
      const long number = std::strtol(value, &end, 0);
      if (end != value && *end == '\0' && number == 1) on = 1;
    }
    g_switch = on;
  });
  return &g_switch;
}

const char* svc_verbose_file() {
  svc_once(&g_file_read, &g_file_lock, [] {
    // A value that does not fit, and any value in a privileged process, leaves
    // the name empty: the trace then goes to standard output.
    svc_getenv_path("QRX_VERBOSE_OUTPUT_FILE", g_file_name, kFileNameSize);
  });
  return g_file_name;
}

char* svc_format_append(char* cursor, int32_t* remaining, const char* format, ...) {
  const int32_t room = *remaining > 0 ? *remaining : 0;
  va_list args;
  va_start(args, format);
  int32_t written = svc_vsnprintf_count(cursor, room + 1, room, format, args);
  va_end(args);
  // Cut at the end of the room, or a formatting failure: keep what is there.
  if (written < 0 || written > room) written = static_cast<int32_t>(strnlen(cursor, room));
  *remaining = room - written;
  return cursor + written;
}

void svc_verbose_state_text(char* buffer, double seconds) {
  int32_t remaining = kVerboseTextSize - 1;
  char* cursor = buffer;
  buffer[0] = '\0';

  if (seconds <= 0.0) {
    cursor = svc_format_append(cursor, &remaining, "%.2fs", 0.0);
  } else if (seconds > 1.0) {
    cursor = svc_format_append(cursor, &remaining, "%.2fs", seconds);
  } else {
    const double ms = seconds * 1000.0;
    if (ms > 1.0) {
      cursor = svc_format_append(cursor, &remaining, "%.2fms", ms);
    } else if (ms * 1000.0 > 1.0) {
      cursor = svc_format_append(cursor, &remaining, "%.2fus", ms * 1000.0);
    } else {
      cursor = svc_format_append(cursor, &remaining, "%.0fns", seconds * 1e9);
    }
  }

  char fallback[kFallbackWordSize];
  cursor = svc_format_append(cursor, &remaining, " CNR:%s", cnr_word(svc_cbwr_mode(1), fallback));
  cursor = svc_format_append(cursor, &remaining, " Dyn:%d", desc_thr_return_one());
  cursor = svc_format_append(cursor, &remaining, " FastMM:%d", svc_fast_mm_disabled() == 0 ? 1 : 0);
  cursor = svc_format_append(cursor, &remaining, " TID:%-2d", 0);

  const int32_t overall = desc_thr_return_one();
  cursor = svc_format_append(cursor, &remaining, " NThr:%d", overall);
  static constexpr const char* kDomainFormats[] = {",BLAS:%d", ",FFT:%d", ",YNS:%d", ",SELKIRA:%d"};
  for (const char* domain_format : kDomainFormats) {
    const int32_t threads = desc_thr_return_one();
    if (threads != overall) cursor = svc_format_append(cursor, &remaining, domain_format, threads);
  }
}

void svc_verbose_banner_text(char* buffer, int32_t interface_kind) {
  VersionRecord version{};
  svc_version_record(&version);
  int32_t remaining = kVerboseTextSize - 1;
  char* cursor = buffer;
  buffer[0] = '\0';

  cursor =
      svc_format_append(cursor, &remaining, "QRX_VERBOSE Orvex(R) QRX %d.%d", version.major, version.minor);
  if (version.update > 0) cursor = svc_format_append(cursor, &remaining, " Update %d", version.update);
  cursor = svc_format_append(cursor, &remaining, " %s build %s for %s %s", version.product_status,
                             version.build_date, version.platform_text, version.processor_text);
  cursor = svc_format_append(cursor, &remaining, ", %s", "Lin");
  cursor = svc_format_append(cursor, &remaining, " %.2fGHz", svc_cpu_frequency());

  char fallback[kFallbackWordSize];
  const char* word = nullptr;
  switch (interface_kind) {
    case 0:
      break;
    case 1:
      word = "lp64";
      break;
    case 2:
      word = "ilp64";
      break;
    case -1:
      word = "cdecl";
      break;
    case -2:
      word = "stdcall";
      break;
    default:
      svc_snprintf(fallback, kFallbackWordSize, "iface%x", static_cast<unsigned>(interface_kind));
      word = fallback;
      break;
  }
  if (word != nullptr) cursor = svc_format_append(cursor, &remaining, " %s", word);
  svc_format_append(cursor, &remaining, " %s", "sequential");
  buffer[kVerboseTextSize - 1] = '\0';
}

void svc_verbose_print_line(int32_t interface_kind, const char* call_text, double seconds) {
  char state[kVerboseTextSize];
  svc_verbose_state_text(state, seconds);

  if (svc_verbose_banner_done.load(std::memory_order_acquire) == 0) {
    char banner[kVerboseTextSize];
    svc_verbose_banner_text(banner, interface_kind);
    svc_lock_acquire(&svc_verbose_banner_lock);
    if (svc_verbose_banner_done.load(std::memory_order_relaxed) == 0) {
      verbose_write("%s\n", banner);
      svc_verbose_banner_done.store(1, std::memory_order_release);
    }
    svc_lock_release(&svc_verbose_banner_lock);
  }

  verbose_write("QRX_VERBOSE %s %s\n", call_text != nullptr ? call_text : "", state);
}

double svc_brand_frequency(const char window[16]) {
  if (window[0] == '\0') return 0.0;
  const auto digit = [window](int k) { return static_cast<int64_t>(window[k] - '0'); };
  for (int i = 4; i <= 13; ++i) {
    if (window[i + 1] != 'H' || window[i + 2] != 'z') continue;
    int64_t unit;
    switch (window[i]) {
      case 'M':
        unit = 1;
        break;
      case 'G':
        unit = 1000;
        break;
      case 'T':
        unit = 1000000;
        break;
      default:
        continue;
    }
    int64_t mhz;
    if (window[i - 3] == '.') {
      mhz = digit(i - 4) * unit + digit(i - 2) * (unit / 10) + digit(i - 1) * (unit / 100);
    } else {
      mhz = digit(i - 4) * 1000 + digit(i - 3) * 100 + digit(i - 2) * 10 + digit(i - 1);
    }
    return mhz > 0 ? static_cast<double>(mhz) * 0.001 : 0.0;
  }
  return 0.0;
}

double svc_cpu_frequency() {
  const double ghz = brand_string_frequency();
  return ghz > 0.0 ? ghz : svc_cpu_frequency_measured();
}

double svc_cpu_frequency_measured() {
  double ghz = svc_tsc_frequency.load(std::memory_order_relaxed);
  if (ghz == -1.0) {
    ghz = calibrate_tsc();
    svc_tsc_frequency.store(ghz, std::memory_order_relaxed);
  }
  // Without a time base there is nothing to measure against.
  if (!(ghz > 0.0)) return 0.0;

  for (int attempt = 0; attempt < kMeasureAttempts; ++attempt) {
    double shortest = 0.0;
    bool usable = true;
    for (int run = 0; run < 3; ++run) {
      const double start = tsc_seconds(ghz);
      svc_cpu_spin_million();
      const double duration = tsc_seconds(ghz) - start;
      if (!(duration > 0.0)) {
        usable = false;
        break;
      }
      if (run == 0 || duration < shortest) shortest = duration;
    }
    if (usable) {
      const double rate = 1e6 / shortest;
      svc_cpu_rate_cache.store(rate, std::memory_order_relaxed);
      return rate * 1e-9;
    }
  }
  return 0.0;
}

void svc_cpu_spin_million() {
  uint32_t regs[4];
  plat_cpuid(0, regs);
  uint32_t counter = 1000000;
  do {
    // 1000 dependent single-cycle decrements per round.
    asm volatile(".rept 1000\n\tsubl $1, %0\n\t.endr" : "+r"(counter));
  } while (counter != 0);
}

}  // namespace pelx
