#include "domain/SPSRecordEdits.h"

#include <atomic>

namespace Domain::SPS {

namespace {
// The scan sorts lines on its own threads.
std::atomic<std::uint64_t> edits{0};
}  // namespace

std::uint64_t RecordEdits() { return edits.load(std::memory_order_acquire); }

void NoteRecordEdit() { edits.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace Domain::SPS
