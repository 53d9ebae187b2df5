#include "engine/core/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace figura::engine {

void UseReturnableLargeBlocks() {
#if defined(__GLIBC__)
    // a 256x256 picture and up, never the many small objects; a fixed threshold also stops glibc raising it
    constexpr int LARGE_BLOCK_BYTES = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
#endif
}

} // namespace figura::engine
