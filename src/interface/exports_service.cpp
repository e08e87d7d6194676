// The three service exports.
#include "pelx.h"
#include "src/service/memory.h"
#include "src/service/threading.h"

extern "C" {

PELX_API void* QRX_malloc(uint64_t size, int32_t alignment) { return pelx::svc_mem_alloc(size, alignment); }

PELX_API void QRX_free(void* pointer) { pelx::svc_mem_free(pointer); }

// Answers for every domain, before and after any descriptor exists.
PELX_API int32_t QRX_Domain_Get_Max_Threads(int32_t /*domain*/) { return pelx::desc_thr_return_one(); }

}  // extern "C"
