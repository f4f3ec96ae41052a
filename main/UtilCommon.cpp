/*
 * Supplies the steps the batch tools share: settling a revision, asking before an output is
 * replaced, driving the file loop and rewriting one input into one output. A FileRewrite is used
 * in the order constructor, Create, ReadLine until false, Finish, and records its own failures in
 * the RunResult it was given. Its out_ pointer tells whether an output is still open.
 */
#include "main/UtilCommon.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/FileUtils.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace MainUtil {

// A detected revision wins over the remembered one, so an answer given for one file is not forced
// on files that state their own. With detected -1 and remembered 1 the result is 1 and nothing is
// asked.
int SettleRevision(int detected, const std::string& name, int& remembered, const RevisionAsker& ask) {
    if (detected == Domain::SPS::Revision10 || detected == Domain::SPS::Revision21) return detected;
    if (remembered == Domain::SPS::Revision10 || remembered == Domain::SPS::Revision21) return remembered;
    if (!ask) return Domain::SPS::RevisionUnknown;
    // The asker gets `remembered` by reference and may set it, which silences the question for
    // later files. An answer other than the two revisions is folded into RevisionUnknown, so
    // callers test one value.
    const int answer = ask(name, remembered);
    return answer == Domain::SPS::Revision10 || answer == Domain::SPS::Revision21 ? answer
                                                                                   : Domain::SPS::RevisionUnknown;
}

int SettleRevisionRememberedFirst(const std::string& path, const std::string& name, int& remembered,
                                  const RevisionAsker& ask) {
    if (remembered == Domain::SPS::Revision10 || remembered == Domain::SPS::Revision21) return remembered;
    return SettleRevision(Domain::SPS::GetFileRevision(path), name, remembered, ask);
}

std::function<bool(const std::string& path)> ConverterAsker(const ReplaceAsker& mayReplace) {
    // Wrapped in the lambda, an empty asker would look set and throw when called. The lambda holds
    // a copy, so it may outlive the argument.
    if (!mayReplace) return {};
    return [mayReplace](const std::string& path) { return mayReplace(path, {}); };
}

bool MayWriteOutput(const std::string& output, const ReplaceAsker& mayReplace, RunResult& result) {
    std::error_code error;
    // A symbolic link is examined itself rather than followed, so one whose target is gone still
    // counts as present.
    if (!mayReplace || !std::filesystem::exists(std::filesystem::symlink_status(output, error)) ||
        mayReplace(output, {}))
        return true;
    result.Kept.push_back(output);
    ++result.NotProcessed;
    return false;
}

bool ReportProgress(Domain::SPS::IReadProgress* progress, std::int64_t done, std::int64_t total) {
    return !progress || progress->Progress(done, total);
}

void WriteLine(std::FILE* out, std::string_view line) {
    if (!line.empty()) std::fwrite(line.data(), 1, line.size(), out);
    std::fputs("\r\n", out);
}

bool CreateOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors) {
    if (writer.Create() && writer.Stream()) return true;
    errors.push_back("Cannot create " + writer.Target() + ": " + ErrnoText());
    return false;
}

bool SyncOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors) {
    if (writer.Sync()) return true;
    errors.push_back("Cannot write " + writer.Target() + ": " + ErrnoText());
    return false;
}

bool CommitOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors) {
    if (writer.Commit()) return true;
    errors.push_back("Cannot write " + writer.Target() + ": " + ErrnoText());
    return false;
}

bool RefuseOwnInput(const std::string& input, const std::string& output, RunResult& result) {
    if (!Utils::IsSameFile(input, output)) return false;
    result.Errors.push_back("Not processed: " + input + " would be written over by its own output");
    ++result.NotProcessed;
    return true;
}

std::string StoppedText(const std::string& what, const RunResult& result) {
    return what + " stopped: " + std::to_string(result.Processed) + " of " + std::to_string(result.Files) + " file" +
           (result.Files == 1 ? "" : "s") + " finished";
}

void ForEachFile(std::size_t count, Domain::SPS::IReadProgress* progress, RunResult& result,
                 const std::function<bool(std::size_t)>& step) {
    const auto total = static_cast<std::int64_t>(count);
    result.Files = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!ReportProgress(progress, static_cast<std::int64_t>(i), total)) result.Cancelled = true;
        // Cancelled is looked at as well as the return value, so a step that set it and returned
        // true still ends the run before another file starts.
        if (result.Cancelled || !step(i)) return;
    }
}

FileRewrite::FileRewrite(const std::string& input, int lineWidth, RunResult& result, Domain::SPS::StopLook stop)
    : result_(result), stop_(stop) {
    source_ = App::OpenDataSourceFromText(input, lineWidth);
    if (source_) return;
    result_.Errors.push_back("Cannot open " + input);
    ++result_.NotProcessed;
}

bool FileRewrite::Create(const std::string& output, const ReplaceAsker& mayReplace) {
    // The constructor has recorded a missing input and MayWriteOutput a refusal, so neither is
    // counted again here.
    if (!source_ || !MayWriteOutput(output, mayReplace, result_)) return false;
    writer_ = std::make_unique<App::AtomicFileWriter>(output);
    if (!CreateOutput(*writer_, result_.Errors)) {
        ++result_.NotProcessed;
        return false;
    }
    // Set only after success: a null out_ tells Finish that there is nothing to commit and nothing
    // more to record.
    out_ = writer_->Stream();
    return true;
}

// Defined here, where App::TDataSource and App::AtomicFileWriter are complete types, as the
// unique_ptr members need for deletion.
FileRewrite::~FileRewrite() = default;

// A stop looks like the end of the input to the reading loop; Finish then returns false because
// Stop cleared out_.
bool FileRewrite::ReadLine(std::string_view& line) { return stop_.Record() ? source_->ReadLine(line) > 0 : Stop(); }

bool FileRewrite::Stop() {
    // The temporary file goes with the writer.
    result_.Cancelled = true;
    out_ = nullptr;
    writer_.reset();
    return false;
}

bool FileRewrite::Finish(const std::string& failure) {
    if (!out_) return false;
    if (stop_.Stopped()) return Stop();
    out_ = nullptr;
    std::string problem = failure;
    // The reading error must be fetched before source_ is released; the caller's own failure takes
    // precedence over it.
    if (problem.empty() && source_->HasError()) problem = source_->GetErrorText();
    source_.reset();
    if (!problem.empty()) {
        result_.Errors.push_back(problem);
        ++result_.NotProcessed;
        return false;
    }
    if (!SyncOutput(*writer_, result_.Errors)) {
        ++result_.NotProcessed;
        return false;
    }
    // Looked at after the sync, the last point where the target is still untouched.
    if (!stop_.Now()) return Stop();
    if (!CommitOutput(*writer_, result_.Errors)) {
        ++result_.NotProcessed;
        return false;
    }
    ++result_.Processed;
    return true;
}

std::string ErrnoText() { return errno ? std::strerror(errno) : "unknown error"; }

}  // namespace MainUtil
