#pragma once
// What the Utilities menu's batch tools share: the outcome of a run, the revision question, the
// progress/cancel hook and the writing of 8-bit lines with CR LF. The tools read their inputs whole
// (a line is never cut at a fixed width) and write every output through a temporary file that
// replaces the target only when it is complete.
#include "domain/SPSReadHooks.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace App {
class AtomicFileWriter;
class TDataSource;
}  // namespace App

namespace MainUtil {

// Counts and messages of one run. Every error names the file it is about.
struct RunResult {
    int Processed = 0;
    int NotProcessed = 0;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    // The outputs written whole, in order.
    std::vector<std::string> Written;
    // The files that were there and kept at the question, in order.
    std::vector<std::string> Kept;
    bool Cancelled = false;
    // The files the run was given.
    int Files = 0;
};

// A stopped run's summary: "<what> stopped: 2 of 5 files finished".
std::string StoppedText(const std::string& what, const RunResult& result);

// Asks the SPS revision of a file whose revision cannot be detected: 1 or 2, or -1 when the user
// cancelled. `remembered` becomes the answer when the user asked not to be asked again.
using RevisionAsker = std::function<int(const std::string& name, int& remembered)>;

// Asked before an output replaces a file that exists, with what the file holds that the output
// will not (empty when nothing): true to replace it. None: replace.
using ReplaceAsker = std::function<bool(const std::string& path, const std::string& lost)>;
// The question a domain converter asks, told nothing lost; none without an asker.
std::function<bool(const std::string& path)> ConverterAsker(const ReplaceAsker& mayReplace);

// True when the output may be written: nothing is there, or the asker allowed it. Otherwise the
// file is listed as kept and counted as not processed.
bool MayWriteOutput(const std::string& output, const ReplaceAsker& mayReplace, RunResult& result);

// The detected revision, else the remembered answer, else the asker's (-1: cancelled, or no asker).
int SettleRevision(int detected, const std::string& name, int& remembered, const RevisionAsker& ask);
// The remembered answer when set, else the detected revision, else the asker's.
int SettleRevisionRememberedFirst(const std::string& path, const std::string& name, int& remembered,
                                  const RevisionAsker& ask);

// Progress of a batch: true to go on. Null progress never cancels.
bool ReportProgress(Domain::SPS::IReadProgress* progress, std::int64_t done, std::int64_t total);

// The bytes of the line followed by CR LF.
void WriteLine(std::FILE* out, std::string_view line);

// Syncs the writer's temporary file, or commits it; on failure an error naming the target goes into
// `errors` and false is returned (the target is then as it was).
bool SyncOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors);
bool CommitOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors);
// Creates the writer's temporary file; on failure an error naming the target.
bool CreateOutput(App::AtomicFileWriter& writer, std::vector<std::string>& errors);

// True (with an error naming the input, counted as not processed) when the output is the input.
bool RefuseOwnInput(const std::string& input, const std::string& output, RunResult& result);

// Runs step(i) for files 0 to count - 1, the progress told before each; stops when the progress
// cancels or a step stops the run (Cancelled set either way), or a step returns false. Nothing is
// told after the last file: there would be nothing left to stop. The count becomes the result's
// Files.
void ForEachFile(std::size_t count, Domain::SPS::IReadProgress* progress, RunResult& result,
                 const std::function<bool(std::size_t)>& step);

// One input read whole, line by line, into one new output. A failure to open either is recorded
// and counted as the file not processed; Finish replaces the output when everything went well.
// The run's stop is looked at while the lines are read and once more before the output is put in
// place: stopped, the run is Cancelled and the output's target stays as it was.
class FileRewrite {
public:
    // Opens the input; HasSource() tells whether it could be.
    FileRewrite(const std::string& input, int lineWidth, RunResult& result, Domain::SPS::StopLook stop = {});
    // Starts the output; false when there is no input, the file there is kept, or the output
    // cannot be created.
    bool Create(const std::string& output, const ReplaceAsker& mayReplace);
    bool HasSource() const { return source_ != nullptr; }
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    bool IsOpen() const { return out_ != nullptr; }
    App::TDataSource& Source() { return *source_; }
    // The input's next line; false at its end, or once the run is stopped.
    bool ReadLine(std::string_view& line);
    std::FILE* Out() { return out_; }
    // Commits the output unless `failure` is set, the input failed while read or the run was
    // stopped. A committed file counts as processed; one that is not, as not processed with the
    // error, but for a stop, which counts nothing. False when not committed.
    bool Finish(const std::string& failure = {});

private:
    bool Stop();

    RunResult& result_;
    Domain::SPS::StopLook stop_;
    std::unique_ptr<App::TDataSource> source_;
    std::unique_ptr<App::AtomicFileWriter> writer_;
    std::FILE* out_ = nullptr;
};

// The system's text of errno, for messages.
std::string ErrnoText();

}  // namespace MainUtil
