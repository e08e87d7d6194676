// Formatted input and output for the whole library: printing to standard
// output, bounded formatting into buffers, and scanning texts. Every other
// module formats through these calls, never through raw printf-family calls,
// so the bounds rules live in one place.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace pelx {

// The count limit that asks for no truncation: a text that does not fit the
// buffer makes the call fail.
inline constexpr int32_t kStdioNoTruncation = 0x7fffffff;

// Prints to standard output, then flushes every stream. Returns the number of
// characters printed, or a negative value on an output error.
int32_t svc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 512-byte buffer of its own (as svc_vsnprintf; a longer text
// is cut) and writes it to `stream` with fputs. Returns fputs' result, or 1
// for a null stream, which writes nothing.
int32_t svc_fprintf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into `buffer` of `size` bytes. Returns the number of characters
// written without the terminator, or -1 when the text does not fit (the
// buffer then holds as much of it as fits, terminated), when formatting fails
// or when the buffer is null or `size` is not positive (buffer untouched).
int32_t svc_snprintf(char* buffer, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t svc_vsnprintf(char* buffer, int32_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// As svc_vsnprintf, writing at most `count` characters (and never more than
// size - 1): a text longer than that is cut there, terminated, and -1 is
// reported. Called with size = count + 1 it is a truncating format.
int32_t svc_vsnprintf_count(char* buffer, int32_t size, int32_t count, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Scans `text` with `format` into the pointed-to objects. Returns the number
// of fields converted, or -1 when the text ends before the first conversion.
int32_t svc_sscanf(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

}  // namespace pelx
