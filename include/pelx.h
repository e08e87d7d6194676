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
 * Every call returns an interface status (PELX_STATUS_*, listed below with
 * the calls that give each); no call prints or throws. Forward transforms use
 * exp(-2 pi i jk/n), backward transforms its conjugate; neither is scaled
 * unless its scale is set to a value other than 1, so backward(forward(x)) is
 * n * x (n: the product of the lengths) until PELX_CFG_BWD_SCALE is 1/n.
 *
 * ---- Variadic arguments ----------------------------------------------------
 * The create, compute and value calls are variadic, and the argument types
 * must be exactly the ones listed here: the compiler does not convert them,
 * and a wrong type is read as garbage without any status. A scale is a
 * double: PelxSetValue(h, PELX_CFG_BWD_SCALE, 1) passes an int, returns 0 and
 * stores a value that was never passed (0 on x86-64 Linux); write 1.0, or
 * (double)k for an integer k. A length is an int32_t: cast sizes of type
 * size_t or long, PelxCreateDescriptor(&h, ..., 1, (int32_t)n).
 *   - PelxCreateDescriptor and the _md forms: for rank 1 PelxCreateDescriptor
 *     takes one int32_t length; otherwise (and for the _md forms always) one
 *     `const int32_t *` pointing at `rank` lengths, in C order (last dimension
 *     varies fastest). The _1d forms take one int32_t length.
 *   - PelxComputeForward/Backward: one to four data pointers (`void *`), as
 *     many as the committed configuration uses: one in place, two out of
 *     place (input, output); with PELX_CFG_COMPLEX_LAYOUT = PELX_LAYOUT_SPLIT
 *     two in place (real parts, imaginary parts) and four out of place (input
 *     real, input imaginary, output real, output imaginary).
 *   - PelxSetValue takes exactly one further argument, of the type the table
 *     of parameters below gives: int32_t, double, `const int32_t *` or
 *     `const char *`.
 *   - PelxGetValue takes exactly one further argument, a pointer to where the
 *     value goes, of the type the table gives.
 *
 * ---- Configuration parameters ----------------------------------------------
 * set: the type PelxSetValue takes; get: the type PelxGetValue writes through.
 * Values other than those listed are refused with status 3, values listed as
 * "refused with 6" are recognised but not supported.
 *
 *   parameter               set / get                default and values
 *   PELX_CFG_DOMAIN         - / int32_t *            as created (set: 3)
 *   PELX_CFG_RANK           - / int32_t *            as created (set: 3)
 *   PELX_CFG_LENGTHS        - / int32_t[rank]        as created, C order (set: 3)
 *   PELX_CFG_PRECISION      - / int32_t *            as created (set: 3)
 *   PELX_CFG_FWD_SCALE,     double / double *, or   1.0; any value. Get writes a float
 *   PELX_CFG_BWD_SCALE      float * for single       on a single-precision descriptor,
 *                                                    set always takes a double
 *   PELX_CFG_BATCH          int32_t / int32_t *      1: the number of transforms. Set
 *                                                    keeps any value; commit refuses a
 *                                                    number below 1 with 3
 *   PELX_CFG_IN_DISTANCE,   int32_t / int32_t *      0: elements from one transform's
 *   PELX_CFG_OUT_DISTANCE                            data to the next one's. Set them
 *                                                    whenever the batch is above 1:
 *                                                    with 0 every transform reads and
 *                                                    writes the same elements
 *   PELX_CFG_IN_STRIDES,    const int32_t[rank+1] /  contiguous (see "Data layout"):
 *   PELX_CFG_OUT_STRIDES    int32_t[rank+1]          {0, ..., n(rank-1), 1} for both
 *   PELX_CFG_PLACEMENT      int32_t / int32_t *      PELX_PLACE_INPLACE;
 *                                                    PELX_PLACE_OUTOFPLACE
 *   PELX_CFG_COMPLEX_LAYOUT int32_t / int32_t *      PELX_LAYOUT_INTERLEAVED;
 *                                                    PELX_LAYOUT_SPLIT (rank 1 only: a
 *                                                    split descriptor of rank 2 or more
 *                                                    commits, then compute answers 6);
 *                                                    PACKED_REAL, RESERVED refused with 6
 *   PELX_CFG_REAL_LAYOUT    int32_t / int32_t *      PELX_LAYOUT_SPLIT, the only value
 *                                                    (real data as plain real numbers);
 *                                                    RESERVED refused with 6
 *   PELX_CFG_CONJ_LAYOUT    int32_t / int32_t *      PELX_LAYOUT_PACKED_REAL: the spectrum
 *                                                    of real data as real numbers in the
 *                                                    packed order PELX_CFG_PACKED_FORMAT
 *                                                    names; PELX_LAYOUT_INTERLEAVED: as
 *                                                    complex numbers (conjugate-even
 *                                                    storage, sets PELX_CFG_PACKED_FORMAT
 *                                                    to PELX_PACKED_FULL); SPLIT, RESERVED
 *                                                    refused with 6
 *   PELX_CFG_PACKED_FORMAT  int32_t / int32_t *      PELX_PACKED_CCS; PELX_PACKED_PACK,
 *                                                    PELX_PACKED_PERM, PELX_PACKED_FULL
 *                                                    (FULL with PACKED_REAL storage:
 *                                                    commit answers 6)
 *   PELX_CFG_WORKSPACE      int32_t / int32_t *      PELX_POLICY_ALLOW; PELX_POLICY_AVOID
 *                                                    (1-D complex transforms from 2^16
 *                                                    points then take the four-step path
 *                                                    of very long lengths; same results)
 *   PELX_CFG_ORDERING       int32_t / int32_t *      PELX_ORDER_NATURAL;
 *                                                    PELX_ORDER_SCRAMBLED_BWD is kept and
 *                                                    changes nothing (refused with 6 for
 *                                                    real data); RESERVED refused with 6
 *   PELX_CFG_TRANSPOSE      - / int32_t *            PELX_TRANSPOSE_NONE (set: 3)
 *   PELX_CFG_NAME           const char * / char[10]  "MAIN_DESC". Set keeps the first 10
 *                                                    characters; get writes 10 bytes:
 *                                                    at most 9 characters and a zero
 *   PELX_CFG_COMMIT_STATE   - / int32_t *            PELX_STATE_UNCOMMITTED until commit
 *                                                    succeeds, then PELX_STATE_COMMITTED
 *                                                    (set: 3)
 *   PELX_CFG_VERSION        - / char[198]            the version text; needs no descriptor
 *                                                    (the handle may be null). The buffer
 *                                                    must hold PELX_VERSION_LENGTH (198)
 *                                                    bytes, all written whatever the text
 *   PELX_NUMBER_OF_USER_THREADS int32_t / int32_t *  1; any value is kept (every
 *                                                    transform runs on the calling thread)
 *   PELX_CFG_THREAD_LIMIT   int32_t / int32_t *      reads 1 whatever was set; negative
 *                                                    values refused with 3
 *   PELX_CFG_DESTROY_INPUT  int32_t / int32_t *      PELX_POLICY_AVOID; PELX_POLICY_ALLOW
 *                                                    lets an out-of-place transform
 *                                                    overwrite its input (some shapes use
 *                                                    it as work space)
 * Parameter numbers 6, 16, 24, 25 and from 29 on are refused with 3 by both
 * calls.
 *
 * Setting uncommits. Every PelxSetValue of an integer or enumerated parameter
 * (PELX_CFG_BATCH to PELX_CFG_DESTROY_INPUT above, DOMAIN, PRECISION,
 * TRANSPOSE and COMMIT_STATE too, even when the value is refused and even when
 * it equals the stored one) and every accepted set of the strides leaves the
 * descriptor uncommitted; so does a set of a scale to a different value.
 * PelxComputeForward/Backward on an uncommitted descriptor answers 2
 * (PELX_STATUS_BAD_PARAM): commit again after configuring. Setting the name,
 * an unchanged scale, and the refused sets of RANK, LENGTHS, VERSION and of
 * unknown parameter numbers leave the commit state as it is. A value is
 * checked for its own sake when set; whether values fit together (the batch,
 * in-place strides, storage and rank) is checked at commit, and a few shapes
 * only at compute (split storage of rank 2 and more: 6).
 *
 * ---- Data layout ------------------------------------------------------------
 * Strides, distances and offsets count elements of the data, not bytes: a
 * complex element (two reals) on the complex side, a real number on the real
 * side and in the packed formats. A stride array holds rank+1 values: element
 * 0 is the offset of the first element from the data pointer, then one stride
 * per dimension in C order. Element (j1, ..., jr) of transform t is at
 *   offset + j1*s1 + ... + jr*sr + t*distance.
 * The input strides and distance describe the array a compute call reads,
 * the output ones the array it writes, in both directions: an out-of-place
 * backward transform reads its input through PELX_CFG_IN_STRIDES. When the
 * two sides of a real transform have different strides (the usual case),
 * use one descriptor per direction, or swap the strides and distances and
 * commit again before the other direction.
 *
 * Default strides, set at create for every domain: a contiguous array of the
 * lengths, on both sides. For lengths {n1, ..., nr}: sr = 1,
 * s(k) = s(k+1) * n(k+1), offset 0; e.g. {5, 7, 9} gives {0, 63, 9, 1}. That
 * fits complex transforms, and the real side of real transforms. It does not
 * fit the spectrum of a real transform of rank 2 or more, whose last
 * dimension holds fewer values than n(r):
 *   - complex conjugate-even storage (PELX_CFG_CONJ_LAYOUT =
 *     PELX_LAYOUT_INTERLEAVED) keeps h = n(r)/2 + 1 complex values (division
 *     rounded down) of the last dimension, at the same strides as the real
 *     data: with the default strides the rows of the spectrum lie n(r)
 *     complex elements apart.
 *   - CCS needs rows of n(r) + 2 reals and n(r-1) + 2 rows (see below).
 *   - PACK and PERM keep n(r) reals per row in n(r-1) rows: the defaults fit.
 * Worked example, a 2-D real image of 480 rows of 640 pixels, out of place,
 * spectrum in complex conjugate-even storage as rows of 640/2 + 1 = 321
 * complex values (the layout FFTW uses, 480 * 321 complex elements). With
 * the default strides the forward transform writes row q of the spectrum at
 * complex element 640*q, the last value at 479*640 + 320, past the end of
 * a 480 * 321 buffer (valgrind shows the writes). Set instead:
 *   int32_t real_side[3] = {0, 640, 1}, spectrum[3] = {0, 321, 1};
 *   forward descriptor:  IN_STRIDES real_side, OUT_STRIDES spectrum
 *   backward descriptor: IN_STRIDES spectrum,  OUT_STRIDES real_side
 * In place, the spectrum overwrites the image: pad each image row to
 * 2 * 321 = 642 reals, real strides {0, 642, 1}, spectrum strides
 * {0, 321, 1} (in place, one side's strides, distances and offsets must be
 * exactly twice the other's; commit answers 3 otherwise).
 * Buffer sizes (elements) of one transform with lengths {n1, ..., nr} and
 * those strides: real side n1*...*nr (padded rows in place:
 * n1*...*n(r-1) * 2h reals), spectrum n1*...*n(r-1) * h complex.
 *
 * ---- Storage of a real transform's spectrum ---------------------------------
 * X(k) = R(k) + i I(k), k = 0 .. n-1, is the transform of n real numbers; it
 * is conjugate-even (X(n-k) is the conjugate of X(k)), so R(0), I(0) = 0 and,
 * for even n, R(n/2), I(n/2) = 0 determine it with the values k = 1 .. h-1.
 * One dimension (h = n/2 + 1, division rounded down):
 *   conjugate-even complex (CONJ_LAYOUT INTERLEAVED): X(0) .. X(h-1),
 *        h complex values: n = 8: X0 X1 X2 X3 X4; n = 7: X0 X1 X2 X3
 *   CCS: R(0), 0, R(1), I(1), ..., n + 2 reals: value k at 2k (real part)
 *        and 2k+1 (imaginary part), k = 0 .. n/2.
 *        n = 8: R0 0 R1 I1 R2 I2 R3 I3 R4 0
 *        n = 7: R0 0 R1 I1 R2 I2 R3 I3 0   (for odd n: 0 at n+1, the last)
 *   PACK: n reals, R(0), then R(k), I(k) at 2k-1, 2k; for even n R(n/2) last.
 *        n = 8: R0 R1 I1 R2 I2 R3 I3 R4
 *        n = 7: R0 R1 I1 R2 I2 R3 I3
 *   PERM: n reals; for even n R(0), R(n/2), then R(k), I(k) at 2k, 2k+1;
 *        for odd n the same as PACK.
 *        n = 8: R0 R4 R1 I1 R2 I2 R3 I3
 *        n = 7: R0 R1 I1 R2 I2 R3 I3
 * Two dimensions in a packed format (rows of n2 along the last dimension, n1
 * rows): every row holds the pairs R, I of its columns 1 .. (n2-1)/2 at the
 * places the 1-D format gives them; column 0 and, for even n2, column n2/2
 * (real on their own) hold the 1-D packed order of length n1 of their values
 * down the rows. CCS: n1 + 2 rows of n2 + 2 reals, so its strides must be
 * set, e.g. {0, n2 + 2, 1} on the spectrum side (and, in place, on the real
 * side too). PACK, PERM: n1 rows of n2 reals.
 * Ranks: complex conjugate-even storage serves ranks 1 to 7; the packed
 * formats ranks 1 and 2 (a real descriptor of rank 3 or more with the
 * default packed storage commits with 6: set PELX_CFG_CONJ_LAYOUT to
 * PELX_LAYOUT_INTERLEAVED). The batch distance of the spectrum side counts
 * complex elements in conjugate-even storage, reals in the packed formats.
 *
 * ---- Threads, alignment, environment ----------------------------------------
 * Threads: every transform runs on the calling thread. Compute calls on one
 * committed descriptor may run from several threads at once, each on its own
 * arrays (each thread keeps its own scratch memory). Create, set, commit and
 * free of one descriptor must not overlap with any other call on it;
 * different descriptors are independent.
 * Alignment: none required; any address of the element type works. Arrays
 * from QRX_malloc (64-byte aligned) are faster for the vector code.
 * Environment, read once on first use:
 *   QRX_DEBUG_CPU_TYPE=N   force a processor level: 0 SSE2, 2 SSSE3,
 *       3 SSE4.2, 4 AVX, 5 and 6 AVX2, 7 and 9 server AVX-512, 8 many-core
 *       AVX-512 (decimal, 0x hexadecimal or 0 octal; a value that is not a
 *       number is ignored). Any other number, and a level this processor
 *       cannot run, ends the process at the first call that needs the level:
 *       message 1213, "Orvex QRX ERROR: CPU <N> is not supported.", then exit
 *       status 1.
 *   QRX_ENABLE_INSTRUCTIONS=SSE4_2|AVX|AVX2|AVX512|AVX512_E1|AVX512_QVT|
 *       AVX512_QVT_E1   the highest instruction set the automatic choice may
 *       use (a set above the processor's changes nothing).
 *   QRX_CBWR=COMPATIBLE|SSE2|SSE3|SSSE3|SSE4_1|SSE4_2|AVX|AVX2|AVX512|
 *       AVX512_E1|AVX512_QVT|AVX512_QVT_E1 (optionally "BRANCH=" before it)
 *       fixes the code path for reproducible results: the level the name
 *       names, or the highest level below it (SSE3 runs the SSE2 level,
 *       SSE4_1 the SSSE3 level); COMPATIBLE one path for every processor.
 *       A name this processor cannot run, AUTO and unknown names choose
 *       automatically.
 *   QRX_VERBOSE=1   a version banner once and one line per commit, prefixed
 *       "QRX_VERBOSE" (its time field reads 0.00s: commit is not timed), on
 *       standard output or appended to the file named by
 *   QRX_VERBOSE_OUTPUT_FILE (not opened through a symbolic link; standard
 *       output when it cannot be opened).
 *   QRX_DISABLE_FAST_MM=any non-empty value (even 0)   no per-thread reuse
 *       of scratch blocks.
 *   QRX_FAST_MEMORY_LIMIT=MiB   read and kept; high-bandwidth memory is not
 *       used on this platform.
 * Without QRX_DEBUG_CPU_TYPE or QRX_CBWR the level follows the processor's
 * features on processors of the vendor the library was built for (CMake
 * option PELX_CPU_VENDOR, default AuthenticAMD); other processors run the
 * SSE2 level.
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

/* ---- interface status ----------------------------------------------------
 * Which call gives which answer:
 *   0  success.
 *   1  no memory: create, commit or compute could not allocate.
 *   2  a bad value: create with a rank outside 1..7, a length below 1 or an
 *      unknown precision or domain; compute on a descriptor that is not
 *      committed (never committed, commit failed, or uncommitted by a set:
 *      see "Setting uncommits"); get of a length or stride that does not fit
 *      int32_t.
 *   3  an inconsistent configuration or a bad argument: a null pointer where
 *      one is needed, a value outside a parameter's set, a read-only or
 *      unknown parameter, commit of a batch below 1 or of in-place strides
 *      that do not fit the storage.
 *   4  not returned by this build.
 *   5  a null handle (PelxFreeDescriptor sets the caller's handle to null).
 *      Not the uncommitted state: that is 2.
 *   6  recognised but not supported: the layouts and orderings marked so in
 *      the table of parameters; a packed-format real transform of rank 3 or
 *      more (commit); PELX_PACKED_FULL with packed storage (commit); split
 *      complex storage of rank 2 or more (compute).
 *   7  an internal failure.
 *   8  not returned by this build.
 *   9  a size beyond what the library can address: the number of points of
 *      one transform at create; at commit, data whose furthest element
 *      (offset, strides, and distance times batch together) lies 2^63 bytes
 *      or more from the data pointer. Nothing is allocated then.
 */
enum {
  PELX_STATUS_OK = 0,
  PELX_STATUS_NO_MEMORY = 1,      /* not enough memory to allocate */
  PELX_STATUS_BAD_PARAM = 2,      /* invalid parameter value; compute on an uncommitted descriptor */
  PELX_STATUS_INCONSISTENT = 3,   /* inconsistent configuration or bad argument */
  PELX_STATUS_THREADING = 4,      /* threading error (not returned by this build) */
  PELX_STATUS_BAD_DESCRIPTOR = 5, /* null handle */
  PELX_STATUS_NOT_IMPLEMENTED = 6,
  PELX_STATUS_INTERNAL = 7,
  PELX_STATUS_USER_THREADS = 8, /* PELX_NUMBER_OF_USER_THREADS is not set (not returned by this build) */
  PELX_STATUS_TOO_LARGE = 9     /* a size beyond what the library can address */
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
