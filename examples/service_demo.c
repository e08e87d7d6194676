/* Allocates aligned buffers through the library and prints what its service
 * calls answer. */
#include <pelx.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  const int32_t alignments[] = {0, 64, 4096};
  const uint64_t size = 1 << 20;
  for (size_t i = 0; i < sizeof alignments / sizeof alignments[0]; ++i) {
    double* buffer = QRX_malloc(size, alignments[i]);
    if (buffer == NULL) {
      fprintf(stderr, "QRX_malloc(%llu, %d) failed\n", (unsigned long long)size, alignments[i]);
      return 1;
    }
    memset(buffer, 0, size);
    const uintptr_t address = (uintptr_t)buffer;
    printf("QRX_malloc(%llu bytes, alignment %4d) -> %p: 64-byte aligned %s, 4096-byte aligned %s\n",
           (unsigned long long)size, alignments[i], (void*)buffer, address % 64 == 0 ? "yes" : "no",
           address % 4096 == 0 ? "yes" : "no");
    QRX_free(buffer);
  }
  printf("QRX_malloc(0 bytes) -> %p\n", QRX_malloc(0, 64));
  printf("QRX_Domain_Get_Max_Threads(0) -> %d (transforms run on the calling thread)\n",
         QRX_Domain_Get_Max_Threads(0));
  return 0;
}
