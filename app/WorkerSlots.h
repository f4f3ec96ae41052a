#pragma once
// The threads that the program's parallel work may start, shared by all of it. Every worker thread
// runs on a slot, and the slots of the whole process, with the one thread that starts the work, never
// outnumber the processors it may run on (UsableCores), however the work nests: a scan's jobs that
// check files in pieces, reports written beside a QC run, the files of a project read side by side.
// Work that gets fewer slots than it asked for does the rest on the threads it has.

namespace Utils {

class WorkerSlots {
public:
    WorkerSlots() = default;
    ~WorkerSlots();
    WorkerSlots(WorkerSlots&& other) noexcept;
    WorkerSlots& operator=(WorkerSlots&& other) noexcept;
    WorkerSlots(const WorkerSlots&) = delete;
    WorkerSlots& operator=(const WorkerSlots&) = delete;

    // Up to `wanted` slots, as many as are free now: none on a single processor, nor while other work
    // holds them all.
    static WorkerSlots Take(unsigned wanted);

    unsigned Count() const { return count_; }
    // Gives the slots back (also done when the object goes).
    void Release();

private:
    unsigned count_ = 0;
};

}  // namespace Utils
