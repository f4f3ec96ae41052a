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

IRevisionResolver* GetRevisionResolver() { return resolver; }

IMessageSink& GetMessageSink() { return sink ? *sink : defaultSink; }

}  // namespace Domain::SPS
