// Thread settings from the environment and the processor topology (physical
// cores per NUMA node, NUMA nodes), both worked out once per process.
#pragma once

#include <cstdint>

namespace pelx {

// The thread settings a user can give through the environment; each field is
// -1 while unset. Parsed and kept; the one-thread library consults none.
struct ThreadSettings {
  int32_t stripes;           // QRX_NUM_STRIPES
  int32_t dynamic;           // QRX_DYNAMIC
  int32_t omp_threads;       // OMP_NUM_THREADS
  int32_t mpi_ppn;           // QRX_MPI_PPN and the MPI launchers' variables
  int32_t mpi_thread_level;  // Z_MPI_THREAD_LEVEL
  int32_t domain_all;        // QRX_NUM_THREADS, QRX_DOMAIN_NUM_THREADS
  int32_t domain_blas;       // QRX_DOMAIN_NUM_THREADS
  int32_t domain_fft;        // QRX_DOMAIN_NUM_THREADS
  int32_t domain_yns;        // QRX_DOMAIN_NUM_THREADS
  int32_t domain_selkira;    // QRX_DOMAIN_NUM_THREADS
};

// The machine's processor topology.
struct ProcessorTopology {
  int32_t not_computed;    // 1 until the figures below are set
  int32_t logical;         // logical processors
  int32_t cores;           // physical cores
  int32_t nodes;           // NUMA nodes
  int32_t cores_per_node;  // cores / nodes, at least 1
  int32_t more_logical;    // 1 when logical processors and cores differ
};

extern ThreadSettings svc_thread_settings;
extern ProcessorTopology svc_topology;

// Physical cores per NUMA node (at least 1).
int32_t svc_processor_count();

// NUMA node count (at least 1).
int32_t svc_max_threads();

// Fills svc_thread_settings from the environment (fields already set stay).
void svc_read_thread_env();

// Works out the topology record from the system description under `root` (a
// directory laid out like /sys/devices/system): the computation behind
// svc_processor_count and svc_max_threads, apart from its once-per-process
// guard. The not-computed flag of `out` is left alone.
void svc_topology_compute(const char* root, ProcessorTopology* out);

}  // namespace pelx
