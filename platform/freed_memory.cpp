#include "platform/freed_memory.h"

#include <cstdlib> // defines __GLIBC__ where it is glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quintaro {

void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    // The heap gives back its top only past 64 MB free; blocks up to 32 MB (glibc's largest
    // threshold) come from the heap and go back to it.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace quintaro
