#pragma once
// Whether the scan was asked to stop, for every check on every thread. Only the thread that runs the
// scan asks its host (whose answer lets the window see Esc and Stop), now and then and whenever a
// phase is entered there; the other threads read what it found, and while the host takes long to
// answer (a question whether to stop is open) they wait at their next check for the answer. Each
// phase counts the lines it did.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Scan {

class IScanHost;

// SideFiles is the writing of the gather and relation summary files, counted in pieces written.
enum class scan_phase { Format, Integrity, ShotGathers, ReceiverGathers, RelationSummary, SideFiles };
inline constexpr std::size_t ScanPhaseCount = 6;

// Words for the report's stop line: "while " and these.
const char* ScanPhaseWords(scan_phase phase);

class ScanStop {
public:
    // Without a host nothing stops the scan.
    explicit ScanStop(IScanHost* host = nullptr);
    ScanStop(const ScanStop&) = delete;
    ScanStop& operator=(const ScanStop&) = delete;

    // True once the host said stop; every check then ends at its next line.
    bool Stopped();
    // The same, the host asked at once when this is the thread that runs the scan.
    bool StoppedNow();
    // A check of the phase begins (a file, a part of one).
    void Enter(scan_phase phase);
    // Lines of the phase done since the last call.
    void Did(scan_phase phase, std::int64_t lines) {
        done_[static_cast<std::size_t>(phase)].fetch_add(lines, std::memory_order_relaxed);
        if (const watch& w = Watch(); w.progressed) w.progressed(phase, *this);
    }
    std::int64_t Done(scan_phase phase) const { return done_[static_cast<std::size_t>(phase)].load(); }

    // Test seam: `entered` is called on the thread that enters a phase, `progressed` on the thread
    // that counts lines of a phase done, `ended` when the scan is over with what each phase did;
    // `holding` on a thread that begins to wait for the host's answer; `threadEnding` on a worker
    // thread of the scan after its last job, `threadJoining` on the thread that started it just
    // before it joins it.
    struct watch {
        std::function<void(scan_phase, ScanStop&)> entered;
        std::function<void(scan_phase, ScanStop&)> progressed;
        std::function<void()> holding;
        std::function<void(const std::array<std::int64_t, ScanPhaseCount>&)> ended;
        std::function<void()> threadEnding;
        std::function<void()> threadJoining;
    };
    static watch& Watch();
    // Tells the watch what each phase did.
    void Report() const;

private:
    void WaitForAnswer();

    IScanHost* host_;
    std::thread::id owner_;
    std::atomic<bool> stopped_ = false;
    std::chrono::steady_clock::time_point asked_;
    // While the thread that runs the scan waits for the host's answer, and since when.
    std::atomic<bool> asking_ = false;
    std::atomic<std::chrono::steady_clock::rep> askingSince_ = 0;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::array<std::atomic<std::int64_t>, ScanPhaseCount> done_{};
};

}  // namespace Scan
