/*
 * Builds messages about file errors and passes them to a replaceable handler, stderr by default. A
 * ThreadFileAccessErrorScope puts its own handler in front for the current thread while it lives;
 * other threads keep using the shared one.
 */
#include "app/FileAccessError.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace App {
namespace {

void WriteToStderr(const std::string&, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Points into the innermost live scope of this thread, or is null when the shared handler applies.
thread_local FileAccessErrorHandler* threadHandler = nullptr;

FileAccessErrorHandler& Handler() {
    if (threadHandler) return *threadHandler;
    static FileAccessErrorHandler handler = WriteToStderr;
    return handler;
}

}  // namespace

ThreadFileAccessErrorScope::ThreadFileAccessErrorScope(FileAccessErrorHandler handler)
    : handler_(handler ? std::move(handler) : FileAccessErrorHandler(WriteToStderr)), outer_(threadHandler) {
    // The address of a member is stored, so the scope must stay where it is and end on the same
    // thread, inner scopes before outer ones.
    threadHandler = &handler_;
}

ThreadFileAccessErrorScope::~ThreadFileAccessErrorScope() { threadHandler = outer_; }

FileAccessErrorHandler SetFileAccessErrorHandler(FileAccessErrorHandler handler) {
    // Inside a scope this replaces that scope's handler, not the shared one. The old handler is
    // returned so the caller can put it back.
    FileAccessErrorHandler previous = std::move(Handler());
    Handler() = handler ? std::move(handler) : FileAccessErrorHandler(WriteToStderr);
    return previous;
}

std::string FileAccessErrorMessage(const std::string& path, int errorNumber) {
    // Zero or a negative number carries no system error, so strerror is not asked.
    if (errorNumber <= 0)
        return "Unable to access file - " + path;
    return "File: " + path + " - " + std::strerror(errorNumber);
}

std::string FileProblemMessage(const std::string& path, const std::string& problem) {
    return "File: " + path + " - " + problem;
}

void ReportFileError(const std::string& path, const std::string& message) {
    // Runs on the calling thread, which is what selects the handler.
    Handler()(path, message);
}

void ReportFileAccessError(const std::string& path, int errorNumber) {
    ReportFileError(path, FileAccessErrorMessage(path, errorNumber));
}

}  // namespace App
