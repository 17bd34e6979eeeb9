#pragma once

namespace quintaro {

// Keeps the memory the program frees for its own reuse instead of handing it back to the system
// at once (glibc trims the heap's top past 128 KB and maps large blocks afresh each time). A
// timetable's PDF makes and drops a page's objects thousands of times, and where fresh pages are
// slow to fault in that cost a district's PDF a quarter of its time. Elsewhere it does nothing.
// Called once, first thing in main().
void keepFreedMemoryForReuse();

} // namespace quintaro
