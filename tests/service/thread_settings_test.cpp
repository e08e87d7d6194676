#include "src/service/thread_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "src/platform/system_info.h"

namespace pelx {
namespace {

const char* const kThreadVariables[] = {"QRX_NUM_THREADS",
                                        "QRX_NUM_STRIPES",
                                        "QRX_DOMAIN_NUM_THREADS",
                                        "QRX_DYNAMIC",
                                        "OMP_NUM_THREADS",
                                        "QRX_MPI_PPN",
                                        "Z_MPI_NUMBER_OF_MPI_PROCESSES_PER_NODE",
                                        "Z_MPI_PIN_MAPPING",
                                        "OMPI_COMM_WORLD_LOCAL_SIZE",
                                        "MPI_LOCALNRANKS",
                                        "Z_MPI_THREAD_LEVEL"};

struct EnvCase {
  std::vector<std::pair<const char*, std::string>> environment;
  ThreadSettings expected;  // stripes dynamic omp ppn level all blas fft yns selkira
};

// The settings as read from exactly the given variables, from a record whose
// fields are all unset.
ThreadSettings read_settings(const std::vector<std::pair<const char*, std::string>>& environment) {
  for (const char* name : kThreadVariables) unsetenv(name);
  for (const auto& [name, value] : environment) setenv(name, value.c_str(), 1);
  svc_thread_settings = ThreadSettings{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  svc_read_thread_env();
  for (const char* name : kThreadVariables) unsetenv(name);
  return svc_thread_settings;
}

std::string describe(const ThreadSettings& s) {
  char text[160];
  std::snprintf(text, sizeof text,
                "stripes %d dynamic %d omp %d ppn %d level %d all %d blas %d fft %d yns %d selkira %d",
                s.stripes, s.dynamic, s.omp_threads, s.mpi_ppn, s.mpi_thread_level, s.domain_all,
                s.domain_blas, s.domain_fft, s.domain_yns, s.domain_selkira);
  return text;
}

TEST(ThreadSettings, ReadFromTheEnvironment) {
  //                    stripes dyn omp ppn lvl all blas fft yns selkira
  const ThreadSettings unset{-1, 1, -1, -1, -1, -1, -1, -1, -1, -1};
  auto with = [&unset](auto change) {
    ThreadSettings s = unset;
    change(s);
    return s;
  };
  const std::string long256(256, '7'), long255(255, '7');
  const EnvCase cases[] = {
      {{}, unset},
      // QRX_NUM_THREADS wins over a QRX_DOMAIN_ALL pair; a word gives 1, 0 nothing.
      {{{"QRX_NUM_THREADS", "4"}, {"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_ALL=2"}},
       with([](ThreadSettings& s) { s.domain_all = 4; })},
      {{{"QRX_NUM_THREADS", "four"}}, with([](ThreadSettings& s) { s.domain_all = 1; })},
      {{{"QRX_NUM_THREADS", "0"}, {"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_ALL=3"}},
       with([](ThreadSettings& s) { s.domain_all = 3; })},
      {{{"QRX_NUM_STRIPES", "0"}}, with([](ThreadSettings& s) { s.stripes = 0; })},
      {{{"QRX_NUM_STRIPES", "-1"}}, unset},
      // The domain list.
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_FFT=2, QRX_DOMAIN_BLAS 3"}},
       with([](ThreadSettings& s) { s.domain_fft = 2, s.domain_blas = 3; })},
      {{{"QRX_DOMAIN_NUM_THREADS", "'QRX_DOMAIN_YNS=5';QRX_DOMAIN_SELKIRA=6:QRX_DOMAIN_YNS=7"}},
       with([](ThreadSettings& s) { s.domain_yns = 5, s.domain_selkira = 6; })},
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_FFT"}}, with([](ThreadSettings& s) { s.domain_fft = 1; })},
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_FFT=x"}}, with([](ThreadSettings& s) { s.domain_fft = 1; })},
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_FFT=0"}}, unset},
      {{{"QRX_DOMAIN_NUM_THREADS", "=QRX_DOMAIN_FFT=2"}}, unset},
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_BLAS=2 =QRX_DOMAIN_FFT=2"}},
       with([](ThreadSettings& s) { s.domain_blas = 2; })},
      {{{"QRX_DOMAIN_NUM_THREADS", "QRX_DOMAIN_FFT:4"}}, unset},
      {{{"QRX_DOMAIN_NUM_THREADS", "qrx_domain_fft=4"}}, unset},
      // QRX_DYNAMIC: only the word FALSE or false turns it off.
      {{{"QRX_DYNAMIC", "no"}}, unset},
      {{{"QRX_DYNAMIC", "False"}}, unset},
      {{{"QRX_DYNAMIC", "FALSE"}}, with([](ThreadSettings& s) { s.dynamic = 0; })},
      {{{"QRX_DYNAMIC", " 'false' "}}, with([](ThreadSettings& s) { s.dynamic = 0; })},
      {{{"QRX_DYNAMIC", "falsehood"}}, unset},
      // OMP_NUM_THREADS.
      {{{"OMP_NUM_THREADS", "8"}}, with([](ThreadSettings& s) { s.omp_threads = 8; })},
      {{{"OMP_NUM_THREADS", "8,4"}}, with([](ThreadSettings& s) { s.omp_threads = 1; })},
      {{{"OMP_NUM_THREADS", "0"}}, unset},
      // MPI processes per node: the first variable that gives a positive number.
      {{{"QRX_MPI_PPN", "0"}, {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"}},
       with([](ThreadSettings& s) { s.mpi_ppn = 4; })},
      {{{"Z_MPI_PIN_MAPPING", "4:0 0,1 8"}}, with([](ThreadSettings& s) { s.mpi_ppn = 4; })},
      {{{"Z_MPI_PIN_MAPPING", "4"}}, unset},
      {{{"QRX_MPI_PPN", "3x"}}, unset},
      {{{"QRX_MPI_PPN", " +6"}, {"MPI_LOCALNRANKS", "2"}}, with([](ThreadSettings& s) { s.mpi_ppn = 6; })},
      {{{"QRX_MPI_PPN", "-6"}, {"Z_MPI_NUMBER_OF_MPI_PROCESSES_PER_NODE", "5"}},
       with([](ThreadSettings& s) { s.mpi_ppn = 5; })},
      {{{"MPI_LOCALNRANKS", "99999999999"}}, unset},
      // MPI thread level.
      {{{"Z_MPI_THREAD_LEVEL", "3"}}, with([](ThreadSettings& s) { s.mpi_thread_level = 3; })},
      {{{"Z_MPI_THREAD_LEVEL", "5"}}, with([](ThreadSettings& s) { s.mpi_thread_level = 0; })},
      // 256 characters or more: as if unset.
      {{{"OMP_NUM_THREADS", long256}}, unset},
      {{{"OMP_NUM_THREADS", long255}}, with([](ThreadSettings& s) { s.omp_threads = INT32_MAX; })},
  };
  for (const EnvCase& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.environment)
      trace += std::string(name) + "=" + value.substr(0, 40) + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(describe(read_settings(c.environment)), describe(c.expected));
  }
}

// A throw-away directory laid out like /sys/devices/system.
class FakeSysfs {
 public:
  FakeSysfs() {
    char name[] = "/tmp/pelx_sysfs_XXXXXX";
    root_ = mkdtemp(name);
  }
  ~FakeSysfs() {
    const std::string command = "rm -rf '" + root_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root_.c_str());
  }
  void write(const std::string& path, const std::string& text) {
    for (size_t at = 0; (at = path.find('/', at)) != std::string::npos; ++at)
      mkdir((root_ + "/" + path.substr(0, at)).c_str(), 0700);
    FILE* f = std::fopen((root_ + "/" + path).c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const char* root() const { return root_.c_str(); }

 private:
  std::string root_;
};

// Two NUMA nodes of 8 cores with 2 threads each: processors i and i + 16
// share a core.
void two_nodes_of_eight_cores(FakeSysfs& sys) {
  sys.write("cpu/online", "0-31\n");
  for (int cpu = 0; cpu < 32; ++cpu) {
    const int first = cpu % 16;
    sys.write("cpu/cpu" + std::to_string(cpu) + "/topology/core_cpus_list",
              std::to_string(first) + "," + std::to_string(first + 16) + "\n");
  }
  sys.write("node/has_cpu", "0-1\n");
  sys.write("node/online", "0-2\n");  // node 2 holds memory only
}

TEST(ProcessorTopology, FromTheKernelsDescription) {
  {
    FakeSysfs sys;
    two_nodes_of_eight_cores(sys);
    ProcessorTopology t{1, 1, -1, -1, -1, -1};
    svc_topology_compute(sys.root(), &t);
    EXPECT_EQ(t.logical, 32);
    EXPECT_EQ(t.cores, 16);
    EXPECT_EQ(t.nodes, 2);
    EXPECT_EQ(t.cores_per_node, 8);
    EXPECT_EQ(t.more_logical, 1);
    EXPECT_EQ(t.not_computed, 1);
  }
  {
    // Processor 0 offline: its sibling 16 stands for the core. Older kernels
    // name the sibling list thread_siblings_list. No node directory: 1 node.
    FakeSysfs sys;
    sys.write("cpu/online", "1-3,16\n");
    for (int cpu : {1, 2, 3, 16})
      sys.write("cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list",
                std::to_string(cpu % 16) + "," + std::to_string(cpu % 16 + 16) + "\n");
    int32_t nodes = 0, cores = 0, logical = 0;
    ASSERT_TRUE(plat_processor_topology(sys.root(), &nodes, &cores, &logical));
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(cores, 4);
    EXPECT_EQ(logical, 4);
  }
  {
    // No core description, and more nodes than cores: the count per node
    // would be 0; callers divide by it, so it is at least 1.
    FakeSysfs sys;
    sys.write("cpu/online", "0-1\n");
    sys.write("node/has_cpu", "0-3\n");
    ProcessorTopology t{1, 1, -1, -1, -1, -1};
    svc_topology_compute(sys.root(), &t);
    EXPECT_EQ(t.cores, 0);
    EXPECT_EQ(t.nodes, 4);
    EXPECT_EQ(t.cores_per_node, 1);
  }
  {
    // Nothing readable: one node of one core.
    FakeSysfs sys;
    ProcessorTopology t{1, 1, -1, -1, -1, -1};
    svc_topology_compute(sys.root(), &t);
    EXPECT_EQ(t.logical, 1);
    EXPECT_EQ(t.cores, 1);
    EXPECT_EQ(t.nodes, 1);
    EXPECT_EQ(t.cores_per_node, 1);
    EXPECT_EQ(t.more_logical, 0);
  }
}

TEST(ProcessorTopology, CountsOfThisMachine) {
  int32_t nodes = 0, cores = 0, logical = 0;
  ASSERT_TRUE(plat_processor_topology(kPlatSysfsSystem, &nodes, &cores, &logical));
  EXPECT_EQ(logical, static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, logical);
  EXPECT_GE(svc_processor_count(), 1);
  EXPECT_GE(svc_max_threads(), 1);
  EXPECT_EQ(svc_max_threads(), nodes);
  EXPECT_EQ(svc_processor_count(), cores / nodes > 0 ? cores / nodes : 1);
  EXPECT_EQ(svc_topology.not_computed, 0);
}

TEST(SystemInfo, CpuListsAndCacheSizes) {
  const std::pair<const char*, int32_t> lists[] = {{"0", 1},   {"0-7", 8},  {"0-3,8,10-11\n", 7}, {"", 0},
                                                   {"\n", 0},  {"3-1", -1}, {"0,,1", -1},         {"a", -1},
                                                   {"0-", -1}, {"1 2", -1}};
  for (const auto& [list, count] : lists) EXPECT_EQ(plat_cpu_list_count(list), count) << list;

  FakeSysfs sys;
  const char* caches[][3] = {{"0", "Data", "48K"},    {"1", "Instruction", "32K"}, {"2", "Unified", "2048K"},
                             {"3", "Unified", "bad"}, {"4", "Unified", "1G"},      {"6", "Unified", "64K"}};
  for (const auto& c : caches) {
    sys.write(std::string("cpu/cpu0/cache/index") + c[0] + "/type", std::string(c[1]) + "\n");
    sys.write(std::string("cpu/cpu0/cache/index") + c[0] + "/size", std::string(c[2]) + "\n");
  }
  int64_t sizes[4] = {0, 0, 0, 0};
  // Instruction caches and unreadable sizes are skipped; index 5 is missing,
  // which ends the list.
  ASSERT_EQ(plat_cache_sizes(sys.root(), sizes, 4), 3);
  EXPECT_EQ(sizes[0], 48 * 1024);
  EXPECT_EQ(sizes[1], 2048 * 1024);
  EXPECT_EQ(sizes[2], int64_t{1} << 30);
  EXPECT_EQ(plat_cache_sizes(sys.root(), sizes, 1), 1);
  EXPECT_EQ(plat_cache_sizes("/nonexistent", sizes, 4), 0);
}

struct ExtendedLeafCase {
  const char* name;
  uint32_t l1[4];    // EAX to EDX of leaf 0x80000005
  uint32_t l2l3[4];  // EAX to EDX of leaf 0x80000006
  int32_t max;
  std::vector<int64_t> sizes;
};

// The extended leaves give level 1 data, level 2 and level 3 from their size
// fields alone, in order, stopping at the first level they do not describe.
TEST(SystemInfo, ExtendedLeafCacheSizes) {
  const ExtendedLeafCase cases[] = {
      // An EPYC: 32 KB, 512 KB and 512 units of 512 KB for the package's L3.
      {"epyc",
       {0xff40ff40, 0xff40ff40, 0x20080140, 0x20080140},
       {0x48002200, 0x68004200, 0x02006140, 0x08009140},
       4,
       {32768, 524288, 268435456}},
      // A desktop Zen 4: 32 KB, 1 MB, 128 units of 512 KB.
      {"zen4",
       {0xff48ff40, 0xff48ff40, 0x20080140, 0x20080140},
       {0x5c002200, 0x6c004200, 0x04006140, 0x02009140},
       4,
       {32768, 1048576, 67108864}},
      {"zeroed leaves", {0, 0, 0, 0}, {0, 0, 0, 0}, 4, {}},
      {"no L3", {0, 0, 0x20080140, 0}, {0, 0, 0x04006140, 0}, 4, {32768, 1048576}},
      {"no L1 data cache: nothing", {0, 0, 0, 0x20080140}, {0, 0, 0x04006140, 0x02009140}, 4, {}},
      {"no L2: L1 only", {0, 0, 0x20080140, 0}, {0, 0, 0, 0x02009140}, 4, {32768}},
      // Associativity, lines per tag, line size, reserved bits, the TLB
      // registers and the instruction cache are not read.
      {"other fields all ones",
       {0xffffffff, 0xffffffff, 0x01ffffff, 0xffffffff},
       {0xffffffff, 0xffffffff, 0x0001ffff, 0x0007ffff},
       4,
       {1024, 1024, 524288}},
      {"sizes zero, other fields all ones",
       {0xffffffff, 0xffffffff, 0x00ffffff, 0xffffffff},
       {0xffffffff, 0xffffffff, 0x0000ffff, 0x0003ffff},
       4,
       {}},
      // The widest fields: 255 KB, 65535 KB, 16383 x 512 KB (above 2^32).
      {"widest fields",
       {0, 0, 0xff000000, 0},
       {0, 0, 0xffff0000, 0xfffc0000},
       4,
       {261120, 67107840, 8589410304}},
      {"max 2", {0, 0, 0x20080140, 0}, {0, 0, 0x02006140, 0x08009140}, 2, {32768, 524288}},
      {"max 0", {0, 0, 0x20080140, 0}, {0, 0, 0x02006140, 0x08009140}, 0, {}},
  };
  for (const ExtendedLeafCase& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t sizes[5] = {-7, -7, -7, -7, -7};
    const int32_t count = plat_extended_cache_sizes(c.l1, c.l2l3, sizes, c.max);
    ASSERT_EQ(count, static_cast<int32_t>(c.sizes.size()));
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(sizes[i], c.sizes[i]) << "level " << i + 1;
    for (int32_t i = count; i < 5; ++i) EXPECT_EQ(sizes[i], -7) << "slot " << i << " written";
  }
}

}  // namespace
}  // namespace pelx
