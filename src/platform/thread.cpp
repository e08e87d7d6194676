#include <immintrin.h>
#include <pthread.h>
#include <sched.h>

#include "src/platform/platform.h"

namespace pelx {

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned int), "pthread_key_t must fit PlatTlsKey");

void plat_pause() { _mm_pause(); }

void plat_yield() { sched_yield(); }

bool plat_tls_create(PlatTlsKey* key, void (*destructor)(void*)) {
  pthread_key_t k;
  if (pthread_key_create(&k, destructor) != 0) return false;
  key->key = static_cast<unsigned int>(k);
  return true;
}

void plat_tls_delete(PlatTlsKey key) { pthread_key_delete(static_cast<pthread_key_t>(key.key)); }

void* plat_tls_get(PlatTlsKey key) { return pthread_getspecific(static_cast<pthread_key_t>(key.key)); }

bool plat_tls_set(PlatTlsKey key, void* value) {
  return pthread_setspecific(static_cast<pthread_key_t>(key.key), value) == 0;
}

}  // namespace pelx
