#pragma once
// Rows of large values (texts of megabytes) pass through buffers of their size.
// glibc serves such blocks from its heap once a freed one has raised its
// threshold, and memory freed there in the middle stays with the process; fixed
// at 1 MiB, every large buffer is mapped on its own and returned when freed, so
// a run's peak follows the rows in flight. Called once at program start.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace movaro::db {

inline void returnLargeBuffersWhenFreed()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

} // namespace movaro::db
