#include <pelx.h>
#include <stdint.h>
#include <stdio.h>

int main(void) {
  void* p = QRX_malloc(1024, 4096);
  if (p == NULL || ((uintptr_t)p % 4096) != 0) {
    fprintf(stderr, "QRX_malloc failed\n");
    return 1;
  }
  QRX_free(p);
  if (QRX_Domain_Get_Max_Threads(0) != 1) return 1;
  return 0;
}
