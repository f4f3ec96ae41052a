#include "domain/SPSRecordEdits.h"

#include <atomic>

namespace Domain::SPS {

namespace {
// Reads sort lines on threads of their own.
std::atomic<std::uint64_t> edits{0};
std::atomic<RecordEditListener> listener{nullptr};
}  // namespace

std::uint64_t RecordEdits() { return edits.load(std::memory_order_acquire); }

void NoteRecordEdit() {
    edits.fetch_add(1, std::memory_order_acq_rel);
    if (const RecordEditListener l = listener.load(std::memory_order_acquire)) l();
}

void SetRecordEditListener(RecordEditListener l) { listener.store(l, std::memory_order_release); }

}  // namespace Domain::SPS
