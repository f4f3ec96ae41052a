#include "scan/ScanStop.h"

#include "scan/ScanRun.h"

namespace Scan {

namespace {

// Often enough that a stop ends the scan at once, seldom enough that the window's events cost nothing.
constexpr std::chrono::milliseconds AskEvery{40};

}  // namespace

const char* ScanPhaseWords(scan_phase phase) {
    switch (phase) {
    case scan_phase::Format: return "checking the format";
    case scan_phase::Integrity: return "checking the record integrity";
    case scan_phase::ShotGathers: return "calculating shot gathers";
    case scan_phase::ReceiverGathers: return "calculating receiver gathers";
    case scan_phase::RelationSummary: return "making the relation summary";
    }
    return "";
}

ScanStop::ScanStop(IScanHost* host)
    : host_(host), owner_(std::this_thread::get_id()), asked_(std::chrono::steady_clock::now()) {}

bool ScanStop::StoppedNow() {
    if (stopped_ || std::this_thread::get_id() != owner_) return stopped_;
    asked_ = std::chrono::steady_clock::now();
    if (host_ && host_->Cancelled()) stopped_ = true;
    return stopped_;
}

bool ScanStop::Stopped() {
    if (stopped_.load(std::memory_order_relaxed)) return true;
    if (std::this_thread::get_id() != owner_ || std::chrono::steady_clock::now() - asked_ < AskEvery) return false;
    return StoppedNow();
}

void ScanStop::Enter(scan_phase phase) {
    if (const watch& w = Watch(); w.entered) w.entered(phase, *this);
    StoppedNow();
}

ScanStop::watch& ScanStop::Watch() {
    static watch w;
    return w;
}

void ScanStop::Report() const {
    const watch& w = Watch();
    if (!w.ended) return;
    std::array<std::int64_t, ScanPhaseCount> done{};
    for (std::size_t i = 0; i < ScanPhaseCount; ++i) done[i] = done_[i].load();
    w.ended(done);
}

}  // namespace Scan
