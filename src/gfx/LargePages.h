// Whether a large pixel buffer should ask the system for large pages.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnoti {

// Bytes of free memory that lie in whole 2 MB blocks, read from the text of
// /proc/buddyinfo (one line per memory zone: "Node 0, zone Normal" and the
// count of free blocks of each order, 4 KB << order). 0 for text it cannot
// read.
size_t FreeLargePageBytes(std::string_view BuddyInfo);

// True when a buffer of Bytes may ask for large pages without the system
// compacting memory for them: the free 2 MB blocks cover it twice over.
// Where large pages are given only on request, the system otherwise
// compacts inside the page faults, which can hold an operation up for
// seconds on a machine whose free memory is split up.
bool LargePagesAreFreeFor(size_t Bytes);

} // namespace varnoti
