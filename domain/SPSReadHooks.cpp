/*
 * Keeps the process-wide revision resolver and message sink, and lets a thread put its own in
 * front of them for the life of a scope.
 */
#include "domain/SPSReadHooks.h"

#include <cstdio>

namespace Domain::SPS {

namespace {

class StderrSink final : public IMessageSink {
public:
    void ShowError(const std::string& message) override { std::fprintf(stderr, "Error: %s\n", message.c_str()); }
    void ShowWarning(const std::string& message) override {
        std::fprintf(stderr, "Warning: %s\n", message.c_str());
    }
};

StderrSink defaultSink;
IRevisionResolver* resolver = nullptr;
IMessageSink* sink = nullptr;
thread_local const ThreadReadHooks* threadHooks = nullptr;

}  // namespace

IRevisionResolver* SetRevisionResolver(IRevisionResolver* newResolver) {
    IRevisionResolver* previous = resolver;
    resolver = newResolver;
    return previous;
}

IMessageSink* SetMessageSink(IMessageSink* newSink) {
    IMessageSink* previous = sink;
    sink = newSink;
    return previous;
}

// A thread's null resolver is returned as null; the process-wide one is not asked in its place.
IRevisionResolver* GetRevisionResolver() { return threadHooks ? threadHooks->resolver_ : resolver; }

IMessageSink& GetMessageSink() {
    if (threadHooks) return threadHooks->sink_;
    return sink ? *sink : defaultSink;
}

ThreadReadHooks::ThreadReadHooks(IRevisionResolver* threadResolver, IMessageSink& threadSink)
    : outer_(threadHooks), resolver_(threadResolver), sink_(threadSink) {
    // Scopes nest: the hooks found here come back when this one ends, so scopes must end in
    // reverse order, on the thread that made them.
    threadHooks = this;
}

ThreadReadHooks::~ThreadReadHooks() { threadHooks = outer_; }

}  // namespace Domain::SPS
