// Verbose mode: when QRX_VERBOSE is 1, every descriptor commit writes a trace
// line describing the descriptor and the run-time state, preceded once per
// process by a banner naming the version, the processor and its clock rate.
// Lines are appended to the file QRX_VERBOSE_OUTPUT_FILE names, or written to
// standard output.
#pragma once

#include <cstdint>

namespace pelx {

// Size of the banner and state-text buffers (at most 399 characters).
inline constexpr int32_t kVerboseTextSize = 400;

// The verbose switch, read from QRX_VERBOSE on the first call: 1 when the
// whole value converts (strtol, base 0) to exactly 1, else 0.
const int32_t* svc_verbose_flag();

// The trace file name from QRX_VERBOSE_OUTPUT_FILE, read on the first call;
// empty for standard output (unset, empty, too long, or a privileged
// process).
const char* svc_verbose_file();

// Writes the banner once per process, then the trace line
// "QRX_VERBOSE <call_text> <state text>". `interface_kind` picks the word the
// banner gives the integer interface (0: none); `seconds` is the time field.
void svc_verbose_print_line(int32_t interface_kind, const char* call_text, double seconds);

// Appends formatted text at `cursor`, which has `*remaining` characters of
// room before the terminator's byte. A text that does not fit is cut at the
// end of the room. Returns the new end of the text and lowers `*remaining`.
char* svc_format_append(char* cursor, int32_t* remaining, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The state text of a trace line (time, reproducibility mode, threading and
// memory-manager state) into `buffer` of kVerboseTextSize bytes.
void svc_verbose_state_text(char* buffer, double seconds);

// The banner (without its newline) into `buffer` of kVerboseTextSize bytes.
void svc_verbose_banner_text(char* buffer, int32_t interface_kind);

// The processor frequency in GHz: from the brand string when it names one,
// otherwise measured.
double svc_cpu_frequency();

// The frequency named in a 16-byte window of the brand string (its last
// quarter), in GHz; 0 when the window names none.
double svc_brand_frequency(const char window[16]);

// The measured core frequency in GHz.
double svc_cpu_frequency_measured();

// A timing loop of one million dependent decrements.
void svc_cpu_spin_million();

}  // namespace pelx
