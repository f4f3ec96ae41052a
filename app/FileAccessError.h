#pragma once
// How readers in the logic tier tell the user about a file they cannot open or read. The window
// layer installs the error box at start-up; tests install a recorder. Until then messages go to
// stderr.
#include <functional>
#include <string>

namespace App {

// Receives the file concerned and the full message text.
using FileAccessErrorHandler = std::function<void(const std::string& path, const std::string& message)>;

// Installs a handler (an empty one restores the stderr default) and returns the previous one.
FileAccessErrorHandler SetFileAccessErrorHandler(FileAccessErrorHandler handler);

// "Unable to access file - <path>" for an error number of 0 or less, else
// "File: <path> - <the C library's message for the number>".
std::string FileAccessErrorMessage(const std::string& path, int errorNumber);

// "File: <path> - <problem>", for problems that have no error number (a damaged archive).
std::string FileProblemMessage(const std::string& path, const std::string& problem);

// Gives the calling thread a handler of its own for the life of the scope: SetFileAccessErrorHandler
// and ReportFileError on that thread then reach it instead of the process-wide one. Readers on
// worker threads use it to collect their messages for the thread that shows them.
class ThreadFileAccessErrorScope {
public:
    explicit ThreadFileAccessErrorScope(FileAccessErrorHandler handler);
    ~ThreadFileAccessErrorScope();
    ThreadFileAccessErrorScope(const ThreadFileAccessErrorScope&) = delete;
    ThreadFileAccessErrorScope& operator=(const ThreadFileAccessErrorScope&) = delete;

private:
    FileAccessErrorHandler handler_;
    FileAccessErrorHandler* outer_;
};

// Hands a message about the file to the handler.
void ReportFileError(const std::string& path, const std::string& message);
// ReportFileError with FileAccessErrorMessage.
void ReportFileAccessError(const std::string& path, int errorNumber);

}  // namespace App
