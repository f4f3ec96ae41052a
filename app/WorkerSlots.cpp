#include "app/WorkerSlots.h"

#include "app/SystemUtils.h"

#include <algorithm>
#include <mutex>

namespace Utils {

namespace {

std::mutex& SlotsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Slots held now, by all work of the process.
unsigned& Held() {
    static unsigned held = 0;
    return held;
}

}  // namespace

WorkerSlots::~WorkerSlots() { Release(); }

WorkerSlots::WorkerSlots(WorkerSlots&& other) noexcept : count_(other.count_) { other.count_ = 0; }

WorkerSlots& WorkerSlots::operator=(WorkerSlots&& other) noexcept {
    if (this != &other) {
        Release();
        count_ = other.count_;
        other.count_ = 0;
    }
    return *this;
}

WorkerSlots WorkerSlots::Take(unsigned wanted) {
    // Counted at every request: the processors allowed may change while the program runs.
    const unsigned workers = UsableCores() - 1;
    WorkerSlots slots;
    const std::lock_guard<std::mutex> lock(SlotsMutex());
    const unsigned free = Held() < workers ? workers - Held() : 0;
    slots.count_ = std::min(wanted, free);
    Held() += slots.count_;
    return slots;
}

void WorkerSlots::Release() {
    if (count_ == 0) return;
    const std::lock_guard<std::mutex> lock(SlotsMutex());
    Held() -= count_;
    count_ = 0;
}

}  // namespace Utils
