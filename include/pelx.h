/*
 * pelx: discrete Fourier transforms of complex and real data, single and
 * double precision, one to seven dimensions, batched, strided, in place or out
 * of place.
 *
 * Usage follows the descriptor pattern:
 *
 *   PelxDescriptorHandle h = NULL;
 *   PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, (int32_t)1024);
 *   PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / 1024);   // optional configuration
 *   PelxCommitDescriptor(h);
 *   PelxComputeForward(h, data);                        // as often as needed
 *   PelxFreeDescriptor(&h);
 *
 * Every call returns an interface status (PELX_STATUS_*); no call prints or
 * throws. Forward transforms use exp(-2 pi i jk/n), backward transforms its
 * conjugate; neither is scaled unless its scale is set to a value other than 1.
 *
 * Variadic arguments. The create, compute and value calls are variadic, and
 * the argument types must be exactly the ones listed below (the compiler does
 * not convert them for you):
 *   - PelxCreateDescriptor and the _md forms: for rank 1 PelxCreateDescriptor
 *     takes one int32_t length; otherwise (and for the _md forms always) one
 *     `const int32_t *` pointing at `rank` lengths, in C order (last dimension
 *     varies fastest). The _1d forms take one int32_t length.
 *   - PelxComputeForward/Backward: one to four data pointers (`void *`), as
 *     many as the committed configuration uses (two for split real/imaginary
 *     storage or out-of-place, four for split out-of-place).
 *   - PelxSetValue takes exactly one further argument: an int32_t for every
 *     integer or enumerated parameter, a double for PELX_CFG_FWD_SCALE and
 *     PELX_CFG_BWD_SCALE (also on a single-precision descriptor), a
 *     `const int32_t *` for PELX_CFG_IN_STRIDES / PELX_CFG_OUT_STRIDES (rank+1
 *     elements: element 0 is the offset of the first element, then one stride
 *     per dimension in C order), a `const char *` for PELX_CFG_NAME.
 *   - PelxGetValue takes exactly one further argument, a pointer to where the
 *     value goes: `int32_t *` for integer and enumerated parameters (an array
 *     of rank elements for PELX_CFG_LENGTHS, rank+1 for the strides), a
 *     `float *` for a scale of a single-precision descriptor and a `double *`
 *     otherwise, a `char *` of at least 10 bytes for PELX_CFG_NAME, a `char *`
 *     of at least PELX_VERSION_LENGTH (198) bytes for PELX_CFG_VERSION.
 * Strides, distances and offsets count elements of the data, not bytes.
 */
#ifndef PELX_H
#define PELX_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define PELX_API __attribute__((visibility("default")))
#else
#define PELX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- interface status ---------------------------------------------------- */
enum {
  PELX_STATUS_OK = 0,
  PELX_STATUS_NO_MEMORY = 1,      /* not enough memory to allocate */
  PELX_STATUS_BAD_PARAM = 2,      /* invalid configuration parameter or value */
  PELX_STATUS_INCONSISTENT = 3,   /* inconsistent configuration or bad argument */
  PELX_STATUS_THREADING = 4,      /* threading error */
  PELX_STATUS_BAD_DESCRIPTOR = 5, /* descriptor is uncommitted or corrupted */
  PELX_STATUS_NOT_IMPLEMENTED = 6,
  PELX_STATUS_INTERNAL = 7,
  PELX_STATUS_USER_THREADS = 8, /* PELX_NUMBER_OF_USER_THREADS is not set */
  PELX_STATUS_TOO_LARGE = 9     /* a transform length beyond the supported size */
};

/* ---- configuration parameters (numbers 6, 16, 24, 25 and >= 29 are refused) */
enum {
  PELX_CFG_DOMAIN = 0,
  PELX_CFG_RANK = 1,
  PELX_CFG_LENGTHS = 2,
  PELX_CFG_PRECISION = 3,
  PELX_CFG_FWD_SCALE = 4,
  PELX_CFG_BWD_SCALE = 5,
  PELX_CFG_BATCH = 7, /* number of transforms */
  PELX_CFG_COMPLEX_LAYOUT = 8,
  PELX_CFG_REAL_LAYOUT = 9,
  PELX_CFG_CONJ_LAYOUT = 10, /* storage of conjugate-even results */
  PELX_CFG_PLACEMENT = 11,
  PELX_CFG_IN_STRIDES = 12,
  PELX_CFG_OUT_STRIDES = 13,
  PELX_CFG_IN_DISTANCE = 14,
  PELX_CFG_OUT_DISTANCE = 15,
  PELX_CFG_WORKSPACE = 17,
  PELX_CFG_ORDERING = 18,
  PELX_CFG_TRANSPOSE = 19,
  PELX_CFG_NAME = 20,
  PELX_CFG_PACKED_FORMAT = 21,
  PELX_CFG_COMMIT_STATE = 22,
  PELX_CFG_VERSION = 23, /* get only, handle not needed: see PELX_VERSION_LENGTH */
  PELX_NUMBER_OF_USER_THREADS = 26,
  PELX_CFG_THREAD_LIMIT = 27,
  PELX_CFG_DESTROY_INPUT = 28
};

/* The version text: PelxGetValue(handle, PELX_CFG_VERSION, buffer) writes all
 * PELX_VERSION_LENGTH bytes of `buffer` (the text, then zeros up to the last
 * byte, which is always 0), so the buffer must hold at least that many bytes;
 * a smaller one is overrun. The handle is not used and may be null; a null
 * buffer is refused with PELX_STATUS_INCONSISTENT. */
enum { PELX_VERSION_LENGTH = 198 };

/* ---- configuration values (one numbering shared by all parameters) ------- */
enum {
  PELX_STATE_COMMITTED = 30,
  PELX_STATE_UNCOMMITTED = 31,
  PELX_DOMAIN_COMPLEX = 32,
  PELX_DOMAIN_REAL = 33,
  PELX_PREC_SINGLE = 35,
  PELX_PREC_DOUBLE = 36,
  PELX_LAYOUT_INTERLEAVED = 39, /* complex elements */
  PELX_LAYOUT_PACKED_REAL = 40, /* real sequence (packed conjugate-even) */
  PELX_LAYOUT_RESERVED = 41,
  PELX_LAYOUT_SPLIT = 42, /* separate real and imaginary arrays */
  PELX_PLACE_INPLACE = 43,
  PELX_PLACE_OUTOFPLACE = 44,
  PELX_ORDER_NATURAL = 48,
  PELX_ORDER_SCRAMBLED_BWD = 49,
  PELX_ORDER_RESERVED = 50,
  PELX_POLICY_ALLOW = 51,
  PELX_POLICY_AVOID = 52,
  PELX_TRANSPOSE_NONE = 53,
  PELX_PACKED_CCS = 54,
  PELX_PACKED_PACK = 55,
  PELX_PACKED_PERM = 56,
  PELX_PACKED_FULL = 57
};

/* A handle names one descriptor; it is null before create and after free. */
typedef struct PelxDescriptor* PelxDescriptorHandle;

/* ---- transform calls ------------------------------------------------------ */
PELX_API int32_t PelxCreateDescriptor(PelxDescriptorHandle* handle, int32_t precision, int32_t domain,
                                      int32_t rank, ...);
PELX_API int32_t PelxCreateDescriptor_d_1d(PelxDescriptorHandle* handle, int32_t domain, ...);
PELX_API int32_t PelxCreateDescriptor_s_1d(PelxDescriptorHandle* handle, int32_t domain, ...);
PELX_API int32_t PelxCreateDescriptor_d_md(PelxDescriptorHandle* handle, int32_t domain, int32_t rank, ...);
PELX_API int32_t PelxCreateDescriptor_s_md(PelxDescriptorHandle* handle, int32_t domain, int32_t rank, ...);
PELX_API int32_t PelxCommitDescriptor(PelxDescriptorHandle handle);
PELX_API int32_t PelxComputeForward(PelxDescriptorHandle handle, void* data, ...);
PELX_API int32_t PelxComputeBackward(PelxDescriptorHandle handle, void* data, ...);
PELX_API int32_t PelxFreeDescriptor(PelxDescriptorHandle* handle);
PELX_API int32_t PelxGetValue(PelxDescriptorHandle handle, int32_t parameter, ...);
PELX_API int32_t PelxSetValue(PelxDescriptorHandle handle, int32_t parameter, ...);

/* ---- service calls -------------------------------------------------------- */

/* An aligned block of `size` bytes: the alignment is rounded up to 64 bytes
 * when it is smaller or not a power of two. Null for size 0, for a size that
 * cannot be represented, and when memory is exhausted. */
PELX_API void* QRX_malloc(uint64_t size, int32_t alignment);

/* Releases a block of QRX_malloc; null is ignored. */
PELX_API void QRX_free(void* pointer);

/* The number of threads the library may use for a computational domain; the
 * library runs every transform on the calling thread, so the answer is 1. */
PELX_API int32_t QRX_Domain_Get_Max_Threads(int32_t domain);

#ifdef __cplusplus
}
#endif

#endif /* PELX_H */
