#include "src/service/attach.h"

#include "src/service/memory.h"

namespace pelx {

void svc_library_attach() { svc_load_allocator_hooks(); }

// Nothing is cached yet that would outlive a call, so there is nothing to
// release on unload.
void svc_library_detach() {}

}  // namespace pelx
