#pragma once
// What the SPS readers need of the user: progress with a way to cancel, the answer to "which SPS
// revision is this file", and the error boxes. The windows install the real ones at start-up; tests
// install fakes. Nothing here pumps events.
#include <cstdint>
#include <string>

namespace Domain::SPS {

// Progress of one file's read, handed to Open through the opening parameters.
class IReadProgress {
public:
    virtual ~IReadProgress() = default;
    // Called every 1000 text lines with the bytes read so far and the file's size; false cancels
    // the read.
    virtual bool Progress(std::int64_t bytesRead, std::int64_t totalBytes) = 0;
};

// A long task's look at its stop while it works on one part of its work (a file of several), made
// with the task's progress at that part. A loop over records looks at every few thousandth only, as
// a look processes the window's events, and a writer looks once more after its output is synced and
// before it is put under its name, so that a stop asked for meanwhile leaves the target as it was.
// False from the stop on; without a progress it never stops.
class StopLook {
public:
    StopLook() = default;
    StopLook(IReadProgress* progress, std::int64_t done, std::int64_t total)
        : progress_(progress), done_(done), total_(total) {}
    // One record more: every 4096th is looked at.
    bool Record() { return (++records_ & 4095) != 0 ? !stopped_ : Now(); }
    bool Now() {
        if (!stopped_ && progress_) stopped_ = !progress_->Progress(done_, total_);
        return !stopped_;
    }
    bool Stopped() const { return stopped_; }

private:
    IReadProgress* progress_ = nullptr;
    std::int64_t done_ = 0, total_ = 0, records_ = 0;
    bool stopped_ = false;
};

// Asked when a file does not state its revision and nothing remembered answers.
class IRevisionResolver {
public:
    virtual ~IRevisionResolver() = default;
    // Returns 1 (SPS 1.0) or 2 (SPS 2.1). Sets `revisionForAll` to the same value when the user
    // asked not to be asked again for files of this load, else to -1.
    virtual int AskRevision(const std::string& path, int& revisionForAll) = 0;
};

// Messages of the readers: errors that end a read, warnings about records that were skipped.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowWarning(const std::string& message) = 0;
};

// Install a handler and get the previous one back; null restores the default (no resolver: the
// revision stays undetermined and the 2.1 layouts are used; messages go to stderr). The objects
// are observed, not owned.
IRevisionResolver* SetRevisionResolver(IRevisionResolver* resolver);
IMessageSink* SetMessageSink(IMessageSink* sink);
IRevisionResolver* GetRevisionResolver();
IMessageSink& GetMessageSink();

// Gives the calling thread a resolver (null: none) and a sink of its own for the life of the
// scope, in place of the process-wide ones; readers on worker threads collect what they would ask
// or show through it.
class ThreadReadHooks {
public:
    ThreadReadHooks(IRevisionResolver* resolver, IMessageSink& sink);
    ~ThreadReadHooks();
    ThreadReadHooks(const ThreadReadHooks&) = delete;
    ThreadReadHooks& operator=(const ThreadReadHooks&) = delete;

private:
    const ThreadReadHooks* outer_;
    IRevisionResolver* resolver_;
    IMessageSink& sink_;
    friend IRevisionResolver* GetRevisionResolver();
    friend IMessageSink& GetMessageSink();
};

}  // namespace Domain::SPS
