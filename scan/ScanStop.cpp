/*
 * Lets a scan's threads share one stop flag while a single owner thread questions the host. The
 * owner's checks ask at most once per interval unless a phase is entered or an immediate answer is
 * wanted; other threads read the flag and block only when a question stays open long. Once set,
 * the flag is never cleared, so one object serves one scan.
 */
#include "scan/ScanStop.h"

#include "scan/ScanRun.h"

namespace Scan {

namespace {

// Often enough that a stop ends the scan at once, seldom enough that the window's events cost nothing.
constexpr std::chrono::milliseconds AskEvery{40};
// A look at the window's events takes less: a host that takes longer is asking the user.
constexpr std::chrono::milliseconds LongAnswer{25};

}  // namespace

const char* ScanPhaseWords(scan_phase phase) {
    switch (phase) {
    case scan_phase::Format: return "checking the format";
    case scan_phase::Integrity: return "checking the record integrity";
    case scan_phase::ShotGathers: return "calculating shot gathers";
    case scan_phase::ReceiverGathers: return "calculating receiver gathers";
    case scan_phase::RelationSummary: return "making the relation summary";
    case scan_phase::SideFiles: return "writing the side file";
    }
    return "";
}

// The constructing thread becomes the owner, so construct this on the thread that runs the scan.
ScanStop::ScanStop(IScanHost* host)
    : host_(host), owner_(std::this_thread::get_id()), asked_(std::chrono::steady_clock::now()) {}

bool ScanStop::StoppedNow() {
    if (std::this_thread::get_id() != owner_) return Stopped();
    if (stopped_) return true;
    asked_ = std::chrono::steady_clock::now();
    if (!host_) return false;
    askingSince_.store(asked_.time_since_epoch().count(), std::memory_order_relaxed);
    asking_ = true;
    const bool cancelled = host_->Cancelled();
    {
        // Changing both flags under the mutex keeps a waiter from missing the notification between
        // testing its condition and going to sleep.
        const std::lock_guard lock(mutex_);
        if (cancelled) stopped_ = true;
        asking_ = false;
    }
    answered_.notify_all();
    return stopped_;
}

bool ScanStop::Stopped() {
    if (stopped_.load(std::memory_order_relaxed)) return true;
    if (std::this_thread::get_id() != owner_) {
        if (asking_.load(std::memory_order_relaxed)) WaitForAnswer();
        return stopped_.load(std::memory_order_relaxed);
    }
    // 15 ms after the last question this returns false without the host; from 40 ms on it asks
    // again.
    if (std::chrono::steady_clock::now() - asked_ < AskEvery) return false;
    return StoppedNow();
}

void ScanStop::WaitForAnswer() {
    const auto since = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(askingSince_.load(std::memory_order_relaxed)));
    // With a question open for 10 ms a worker carries on; at 30 ms it waits.
    if (std::chrono::steady_clock::now() - since < LongAnswer) return;
    if (const watch& w = Watch(); w.holding) w.holding();
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return !asking_; });
}

void ScanStop::Enter(scan_phase phase) {
    if (const watch& w = Watch(); w.entered) w.entered(phase, *this);
    StoppedNow();
}

// One instance serves all scans and has no lock, so set callbacks only while no scan thread runs.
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
