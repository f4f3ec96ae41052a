#pragma once
// Fresh memory for millions of records. The system maps a new page when it is first written, one
// fault per page, and on a virtual machine those faults can cost more than reading the records: a
// buffer that is about to be filled is better mapped in large requests and, where it spans them, in
// huge pages. Neither changes a byte of the buffer; where the system cannot, the pages come on first
// write as before.
#include <cstddef>
#include <cstdint>

namespace Utils::Memory {

inline constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

// Maps the whole pages of [data, data + bytes) now; a few pages are left to fault.
void MapInAdvance(const void* data, std::size_t bytes);

// Asks for huge pages for the whole huge pages inside [data, data + bytes), to be given as they are
// first written; where the system declines, nothing changes.
void AskForHugePages(const void* data, std::size_t bytes);

// Puts the whole huge pages inside [data, data + bytes) into huge pages at once. The allocator has
// already written its bookkeeping into the first page of a new block, and a stretch holding a mapped
// small page gets no huge page on first write: those pages are copied over.
void GatherIntoHugePages(const void* data, std::size_t bytes);

// The whole pages inside [data, data + bytes) go back to the system, the room kept: they read as
// zeros when next touched, and are mapped again when written. For room a buffer holds in reserve
// that was mapped in advance and is not going to be filled soon.
void GiveBackPages(const void* data, std::size_t bytes);

// While one lives, memory the program frees stays with it for its next use instead of going back
// to the system: work that makes and drops the same large buffers over and over (a PDF's pages and
// embedded fonts for every line of a QC run) then writes into memory already mapped rather than
// having each page mapped and faulted anew. When the last one goes, the free memory kept goes back.
class KeepFreedMemory {
public:
    KeepFreedMemory();
    ~KeepFreedMemory();
    KeepFreedMemory(const KeepFreedMemory&) = delete;
    KeepFreedMemory& operator=(const KeepFreedMemory&) = delete;
};

// Gives the free memory of every allocator pool (the main heap and those of threads that have
// ended their work) back to the system, unless a KeepFreedMemory lives. A thread's pool keeps what
// the thread freed for that thread's next use, and a reading thread that is done has none. Called
// on the main thread only: glibc's trim on a thread whose malloc it never set up (a sanitizer's
// allocator in its place) miscounts the users of the main pool, and aborts when that thread ends.
void GiveBackFreedMemory();

}  // namespace Utils::Memory
