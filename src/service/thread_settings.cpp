#include "src/service/thread_settings.h"

#include <atomic>
#include <cstring>

#include "src/platform/system_info.h"
#include "src/service/env.h"
#include "src/service/lock.h"

namespace pelx {

ThreadSettings svc_thread_settings = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ProcessorTopology svc_topology = {1, 1, -1, -1, -1, -1};

namespace {

SvcLock svc_topology_lock{0};

// Every variable is read into a buffer of this size: a longer value counts
// as unset, like an empty one.
constexpr int32_t kValueSize = 256;

// Reads `name`; false when unset, empty or too long.
bool read_value(const char* name, char (&buffer)[kValueSize]) {
  return svc_getenv(name, buffer, kValueSize) > 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// Decimal value of the digits in [begin, end), saturated at INT32_MAX.
int32_t decimal(const char* begin, const char* end) {
  int64_t value = 0;
  for (const char* p = begin; p < end; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// A value of digits only (no sign, no blank): true and its number.
bool digits_only(const char* text, int32_t* number) {
  const char* p = text;
  while (is_digit(*p)) ++p;
  if (p == text || *p != '\0') return false;
  *number = decimal(text, p);
  return true;
}

// A base-10 integer (leading blanks and a sign allowed) followed exactly by
// `terminator` (the end of the text, or a colon). False when malformed or
// outside 32 bits.
bool whole_integer(const char* text, char terminator, int32_t* number) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* digits = p;
  int64_t value = 0;
  while (is_digit(*p)) {
    value = value * 10 + (*p++ - '0');
    if (value > INT32_MAX) return false;
  }
  if (p == digits || *p != terminator) return false;
  *number = static_cast<int32_t>(negative ? -value : value);
  return true;
}

// A thread count: digits only and above 0 gives the number, digits only and
// 0 gives nothing (0), anything else gives 1.
int32_t thread_count(const char* text) {
  int32_t number;
  if (digits_only(text, &number)) return number;
  return 1;
}

void store_if_unset(int32_t* field, int32_t value) {
  if (*field == -1) *field = value;
}

// QRX_DOMAIN_NUM_THREADS: "name=value" pairs separated by blanks, commas,
// semicolons or colons, optionally quoted.
void parse_domain_list(const char* text, ThreadSettings* settings) {
  static constexpr struct {
    const char* name;
    int32_t ThreadSettings::*field;
  } kDomains[] = {{"QRX_DOMAIN_ALL", &ThreadSettings::domain_all},
                  {"QRX_DOMAIN_BLAS", &ThreadSettings::domain_blas},
                  {"QRX_DOMAIN_FFT", &ThreadSettings::domain_fft},
                  {"QRX_DOMAIN_YNS", &ThreadSettings::domain_yns},
                  {"QRX_DOMAIN_SELKIRA", &ThreadSettings::domain_selkira}};
  const char* p = text;
  for (;;) {
    while (is_blank(*p) || *p == ',' || *p == ';' || *p == ':' || is_quote(*p)) ++p;
    if (*p == '\0') return;
    const char* name = p;
    while (*p != '\0' && *p != '=' && !is_quote(*p) && !is_blank(*p)) ++p;
    if (p == name) return;  // a pair without a name ends the list
    const size_t name_length = static_cast<size_t>(p - name);
    while (is_blank(*p) || *p == '=') ++p;
    const char* value = p;
    bool all_digits = true;
    while (*p != '\0' && !is_blank(*p) && *p != ',' && *p != ';' && *p != ':' && !is_quote(*p)) {
      if (!is_digit(*p)) all_digits = false;
      ++p;
    }
    const int32_t number = (p == value || !all_digits) ? 1 : decimal(value, p);
    const bool at_end = *p == '\0';
    if (!at_end) ++p;
    for (const auto& domain : kDomains) {
      if (std::strlen(domain.name) == name_length && std::strncmp(domain.name, name, name_length) == 0) {
        if (number > 0) store_if_unset(&(settings->*domain.field), number);
        break;
      }
    }
    if (at_end) return;
  }
}

// QRX_DYNAMIC: 0 for the word FALSE or false (blanks and quotes around it
// allowed), 1 for anything else.
int32_t dynamic_setting(const char* text) {
  const char* p = text;
  while (is_blank(*p) || is_quote(*p)) ++p;
  const char* word = p;
  while (*p != '\0' && !is_blank(*p) && !is_quote(*p)) ++p;
  const size_t length = static_cast<size_t>(p - word);
  const bool is_false =
      length == 5 && (std::strncmp(word, "FALSE", 5) == 0 || std::strncmp(word, "false", 5) == 0);
  return is_false ? 0 : 1;
}

// MPI processes per node: the first of the launchers' variables that gives a
// number above 0; -1 when none does.
int32_t mpi_processes_per_node() {
  static constexpr struct {
    const char* name;
    char terminator;
  } kSources[] = {{"QRX_MPI_PPN", '\0'},
                  {"Z_MPI_NUMBER_OF_MPI_PROCESSES_PER_NODE", '\0'},
                  {"Z_MPI_PIN_MAPPING", ':'},  // "<count>:<processor list>"
                  {"OMPI_COMM_WORLD_LOCAL_SIZE", '\0'},
                  {"MPI_LOCALNRANKS", '\0'}};
  for (const auto& source : kSources) {
    char buffer[kValueSize];
    int32_t number;
    if (read_value(source.name, buffer) && whole_integer(buffer, source.terminator, &number) && number > 0)
      return number;
  }
  return -1;
}

}  // namespace

void svc_read_thread_env() {
  ThreadSettings* s = &svc_thread_settings;
  char buffer[kValueSize];

  if (read_value("QRX_NUM_THREADS", buffer)) {
    const int32_t count = thread_count(buffer);
    if (count > 0) store_if_unset(&s->domain_all, count);
  }

  int32_t number;
  if (read_value("QRX_NUM_STRIPES", buffer) && digits_only(buffer, &number))
    store_if_unset(&s->stripes, number);

  if (read_value("QRX_DOMAIN_NUM_THREADS", buffer)) parse_domain_list(buffer, s);

  if (s->dynamic == -1) s->dynamic = read_value("QRX_DYNAMIC", buffer) ? dynamic_setting(buffer) : 1;

  if (read_value("OMP_NUM_THREADS", buffer)) {
    const int32_t count = thread_count(buffer);
    if (count > 0) s->omp_threads = count;
  }

  s->mpi_ppn = mpi_processes_per_node();

  if (read_value("Z_MPI_THREAD_LEVEL", buffer))
    s->mpi_thread_level = digits_only(buffer, &number) && number <= 3 ? number : 0;
}

void svc_topology_compute(const char* root, ProcessorTopology* out) {
  int32_t nodes = 1, cores = 1, logical = 1;
  plat_processor_topology(root, &nodes, &cores, &logical);
  out->logical = logical;
  out->cores = cores;
  out->nodes = nodes;
  // A machine whose cores the kernel does not describe, or with fewer cores
  // than nodes, would give 0; callers divide work by this count.
  out->cores_per_node = cores / nodes > 0 ? cores / nodes : 1;
  out->more_logical = logical != cores ? 1 : 0;
}

namespace {

// Runs the one-time computation of the settings and the topology.
const ProcessorTopology& topology() {
  std::atomic_ref<int32_t> not_computed(svc_topology.not_computed);
  if (not_computed.load(std::memory_order_acquire) != 0) {
    svc_lock_acquire(&svc_topology_lock);
    if (not_computed.load(std::memory_order_relaxed) != 0) {
      svc_read_thread_env();
      svc_topology_compute(kPlatSysfsSystem, &svc_topology);
      not_computed.store(0, std::memory_order_release);
    }
    svc_lock_release(&svc_topology_lock);
  }
  return svc_topology;
}

}  // namespace

int32_t svc_processor_count() { return topology().cores_per_node; }

int32_t svc_max_threads() { return topology().nodes; }

}  // namespace pelx
