#include "qc/QCRun.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/SystemUtils.h"
#include "app/WorkerSlots.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectPaths.h"
#include "project/ProjectParms.h"
#include "qc/FailCodeCopies.h"
#include "qc/LineReportPaths.h"
#include "qc/QCStoredResults.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <system_error>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace QC {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run's message list, each message also handed to the host as it comes.
class RunMessages {
public:
    RunMessages(std::vector<std::string>& list, IQCRunHost& host) : list_(list), host_(host) {}
    void Add(std::string text) {
        host_.Message(text);
        list_.push_back(std::move(text));
    }
    void AddAll(std::vector<std::string>& texts) {
        for (std::string& text : texts) Add(std::move(text));
        texts.clear();
    }

private:
    std::vector<std::string>& list_;
    IQCRunHost& host_;
};

// Threads that write a run's line reports, each report on the first that is free, while the run goes
// on with the next lines; the run takes the reports back in its own order. They live for the run: the
// fonts and page buffers a report takes are kept by its thread.
class ReportWorkers {
public:
    struct Job {
        std::function<void()> work;
        bool done = false;
    };

    explicit ReportWorkers(unsigned count) {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    }
    // Writes what was started and not yet written before it ends.
    ~ReportWorkers() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ReportWorkers(const ReportWorkers&) = delete;
    ReportWorkers& operator=(const ReportWorkers&) = delete;

    // The job stays where it is until it has been waited for.
    void Start(Job& job) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(&job);
        }
        wake_.notify_one();
    }
    bool Done(const Job& job) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return job.done;
    }
    void Wait(const Job& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&job] { return job.done; });
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Job* job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            job->work();
            lock.lock();
            job->done = true;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

QCRunSettings QCRunSettings::FromProject(const proj_parms_struct& parms, std::int32_t category) {
    QCRunSettings settings;
    settings.ProjectFolder = parms.DIR;
    settings.Project = QCProjectValues::FromParms(parms);
    if (category < 0 || static_cast<std::size_t>(category) >= parms.QCParms.size()) return settings;
    const qc_parms_struct& qc = parms.QCParms[static_cast<std::size_t>(category)];
    settings.Items = qc.Parms;
    settings.Tests = qc.Test_Parms;
    // A category without folders of its own writes into the project's folder.
    settings.ReportFolder = Utils::Trim(qc.Report_Folder).empty() ? parms.DIR : qc.Report_Folder;
    settings.FailCodeFolder = Utils::Trim(qc.Fail_Code_SPS_Folder).empty() ? parms.DIR : qc.Fail_Code_SPS_Folder;
    settings.FailCodePrecedence = qc.Fail_Code_Precedence;
    return settings;
}

QCRunSettings QCRunSettings::FromOpenProject() {
    const App::OpenProjectState& state = App::ProjectState();
    QCRunSettings settings = FromProject(state.ProjParms, state.ProjParms.Current_Category_QC);
    // Folders stored relative to the project file are taken from where the project lies.
    settings.ProjectFolder = state.ResolvedProjectFolder();
    settings.ReportFolder = App::ResolveProjectPath(state.ProjectFilePath, settings.ReportFolder);
    settings.FailCodeFolder = App::ResolveProjectPath(state.ProjectFilePath, settings.FailCodeFolder);
    return settings;
}

void MakeQCLine(const Domain::SPS::TLineData& line, std::string qcName, qc_line_struct& out, bool withPoints) {
    const qc_line_struct keys = StoredLineKeys(line, std::move(qcName));
    out.name = keys.name;
    out.number = line.lineNumber;
    out.file_name = keys.file_name;
    out.seq = line.sequence;
    out.jd = line.firstDay;
    out.time = line.firstTime;
    out.type = keys.type;
    out.metric_conv = line.gridUnitFactor;
    out.fsp = line.qcFirstPoint;
    out.lsp = line.qcLastPoint;
    out.qc_status = 0;
    if (withPoints) QCProcess::CopyPointsOf(line, out.points);
}

namespace {

// QCProcess over the settings, with the fail-code copies of the run written once after the last line.
class ProcessLines final : public IQCLineProcessor {
public:
    ProcessLines(const QCRunSettings& settings, IQCRunHost& host) : settings_(settings), host_(host) {
        if (Domain::FailCodesInUse(settings.Tests))
            failCodes_ = std::make_unique<FailCodeCopies>(settings.FailCodeFolder, settings.FailCodePrecedence);
    }
    void Process(Domain::SPS::TLineData& line, qc_line_struct& qcLine, std::vector<qc_results_struct>& results,
                 std::vector<std::string>& errors) override {
        QCProcess process(&line, settings_.Items, settings_.Tests, settings_.ReportFolder, settings_.Project);
        process.Host = &host_;
        process.FailCodes = failCodes_.get();
        process.CompareHost = settings_.CompareHost;
        if (!process.Run() || process.OutputFailed) failed_ = true;
        for (std::string& text : process.Errors) errors.push_back(std::move(text));
        results = std::move(process.Results);
        qcLine.points = std::move(process.QCPoints);
        qcLine.qc_status = line.qcStatus;
        // The range as the run took it: the whole line may have been widened to its station span.
        qcLine.fsp = line.qcFirstPoint;
        qcLine.lsp = line.qcLastPoint;
    }
    bool Finish(std::vector<std::string>& errors) override {
        const auto progress = [this](const std::string& path, std::size_t copy, std::size_t copies, std::size_t records,
                                     std::size_t total) {
            host_.CopyProgress(path, copy, copies, records, total);
            return !stoppable_ || !host_.StopRequested();
        };
        if (failCodes_ && !failCodes_->WriteAll(errors, progress)) return false;
        return !failed_;
    }
    std::string StopText() const override { return failCodes_ ? failCodes_->StopText() : std::string(); }
    bool Failed() const { return failed_; }
    // Whether the host's stop ends the fail-code copies; not after a stop of the lines, which the
    // host may still be asking for.
    void SetStoppable(bool stoppable) { stoppable_ = stoppable; }

private:
    const QCRunSettings& settings_;
    IQCRunHost& host_;
    std::unique_ptr<FailCodeCopies> failCodes_;
    bool failed_ = false;
    bool stoppable_ = true;
};

// Every failure names the database file once, before the reason the system or SQLite gave.
class DatabaseLineStore final : public IQCLineStore {
public:
    explicit DatabaseLineStore(const std::string& projectFolder) : manager_(projectFolder) {}
    bool Open(std::string& error) override {
        if (manager_.OpenDatabase()) return true;
        openFailure_ = TakeErrors();
        error = openFailure_;
        return false;
    }
    bool Write(qc_line_struct& line, std::vector<qc_results_struct>& results, std::string& pending,
               std::string& error) override {
        if (!manager_.Database()) {
            // The first reason the open gave; the open's message has them all.
            const std::string reason = openFailure_.substr(0, openFailure_.find('\n'));
            error = manager_.Path() + " - " + (reason.empty() ? "the database is not open" : reason);
            return false;
        }
        // What an earlier line left is reported, and this line is still stored: a good line is not
        // dropped for another's failure.
        if (manager_.HasErrors()) {
            pending = manager_.GetErrorText();
            manager_.ClearErrors();
        }
        if (manager_.WriteLineResults(line, results)) return true;
        error = manager_.Path() + " - " + TakeErrors();
        return false;
    }
    void Close() override { manager_.CloseDatabase(); }

private:
    // The manager's messages, one a line, without the last line end.
    std::string TakeErrors() {
        std::string text = manager_.GetErrorText();
        manager_.ClearErrors();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    DB::QCDBManager manager_;
    std::string openFailure_;
};

}  // namespace

std::unique_ptr<IQCLineStore> MakeDatabaseLineStore(const std::string& projectFolder) {
    return std::make_unique<DatabaseLineStore>(projectFolder);
}

QCRunFolders CheckRunFolders(const QCRunSettings& settings) {
    QCRunFolders folders;
    std::error_code error;
    if (Domain::FailCodesInUse(settings.Tests)) {
        const std::string folder = Utils::Trim(settings.FailCodeFolder);
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
        folders.FailCodeFolderMissing = folder.empty() || !std::filesystem::is_directory(folder, error);
    }
    const std::string report = Utils::Trim(settings.ReportFolder);
    if (report.empty()) {
        folders.ReportUsable = false;
    } else if (!std::filesystem::is_directory(report, error)) {
        // One level only: a report folder under a missing parent is a setting gone wrong.
        std::filesystem::create_directory(report, error);
        folders.ReportUsable = std::filesystem::is_directory(report, error);
    }
    return folders;
}

void RemoveTestReport(const std::string& reportFolder) {
    const std::string folder = Utils::Trim(reportFolder);
    if (folder.empty()) return;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(folder) / "QC Test Report.txt";
    if (std::filesystem::is_regular_file(file, error)) std::filesystem::remove(file, error);
}

QCLineRun::QCLineRun(const QCRunSettings& settings, IQCRunHost& host) : settings_(settings), host_(host) {}

QCLineRun::~QCLineRun() = default;

QCRunOutcome QCLineRun::Run(const std::vector<Domain::SPS::TLineData*>& lines) {
    QCRunOutcome outcome;
    RunMessages messages(outcome.Errors, host_);

    std::optional<ProcessLines> ownProcessor;
    IQCLineProcessor* processor = Processor;
    if (!processor) processor = &ownProcessor.emplace(settings_, host_);

    std::unique_ptr<IQCLineStore> ownStore;
    IQCLineStore* store = Store;
    if (!store && !settings_.ProjectFolder.empty()) {
        const Clock::time_point start = Clock::now();
        ownStore = MakeDatabaseLineStore(settings_.ProjectFolder);
        store = ownStore.get();
        outcome.StoringSeconds += SecondsSince(start);
    }
    if (store) {
        const Clock::time_point start = Clock::now();
        std::string error;
        if (!store->Open(error)) messages.Add("Error when opening database:\n\n" + error);
        outcome.StoringSeconds += SecondsSince(start);
    }
    IQCRunReports* reports = ReportsUsable ? Reports : nullptr;

    // Each report file of the run is one line's: a line whose report would take the name of an
    // earlier line's (names made safe for a folder can meet, and so do lines of two files when the
    // SPS file's name is left out) is told, and the earlier report stays as written. Each path maps
    // to the name and file of its line.
    std::map<std::string, std::pair<std::string, std::string>> reportOwners;
    const auto claimReport = [&](const qc_line_struct& line, std::vector<std::string>& errors) {
        const ReportFileParts parts{ReportSettings.ReportFolder, ReportSettings.ReportPrefix, line.name, line.file_name,
                                    ReportSettings.IncludeSPSFileName};
        const std::string path = ReportFilePathFor(parts, "pdf");
        if (path.empty()) return true;
        const auto [at, fresh] = reportOwners.try_emplace(path, line.name, line.file_name);
        if (fresh) return true;
        const auto& [name, file] = at->second;
        std::string text = "Line " + line.name + " of " + line.file_name + " - Failed to write report\n\n" + path +
                           " is the report of line " + name + " of " + file + " in this run";
        if (file != line.file_name && !ReportSettings.IncludeSPSFileName)
            text += "; the SPS file's name in the report names keeps the lines of two files apart";
        errors.push_back(std::move(text));
        return false;
    };

    // A line from its processing on. In the background its report is written while the next lines
    // are processed and stored, and the rest of it (its messages too) waits until the lines before it
    // are finished and its report is done.
    struct LineInHand {
        std::size_t index = 0;
        qc_line_struct qcLine;
        std::vector<qc_results_struct> results;
        bool processed = true;
        bool written = false;
        // The line's messages from its processing and storing, which follow those of the line before.
        std::vector<std::string> held;
        std::vector<std::string> reportErrors;
        ReportWorkers::Job job;
    };
    const auto writeReport = [&](LineInHand& l) {
        try {
            l.written = reports->WriteLineReport(l.qcLine, l.results, ReportSettings, l.reportErrors);
        } catch (const std::exception& e) {
            l.reportErrors.push_back("Error writing the report of line " + l.qcLine.name + ": " + e.what());
        } catch (...) {
            l.reportErrors.push_back("Error writing the report of line " + l.qcLine.name);
        }
    };
    // What follows a line's report: its messages, the summaries, the host and the outcome.
    const auto finish = [&](LineInHand& l) {
        messages.AddAll(l.held);
        if (l.processed && reports) {
            ++(l.written ? outcome.ReportsWritten : outcome.ReportsFailed);
            messages.AddAll(l.reportErrors);
        }
        if (reports) {
            const Clock::time_point start = Clock::now();
            std::vector<std::string> summaryErrors;
            try {
                reports->AddToSummaries(l.qcLine, l.results, settings_.Items, ReportSettings, summaryErrors);
            } catch (...) {
                summaryErrors.push_back("Error adding line " + l.qcLine.name + " to the summaries");
                outcome.Succeeded = false;
            }
            messages.AddAll(summaryErrors);
            outcome.ReportSeconds += SecondsSince(start);
        }
        host_.LineDone(l.index, lines.size(), l.qcLine, l.results);
        // Only the line's record stays: its points and results are in the store and the summaries.
        std::vector<sps_qc_point_struct>().swap(l.qcLine.points);  // its buffer too, not only its points
        outcome.Lines.push_back(std::move(l.qcLine));
    };
    // The lines in hand, oldest first: finished in run order, each once its report is done.
    std::deque<std::unique_ptr<LineInHand>> inHand;
    // The report writers run on slots of the program's shared threads, so that with the run's own
    // thread they use no more processors than the process may; without a slot (a single processor,
    // or other work holds them all) the reports are written here. From three processors on, one slot
    // is left for the thread that syncs the written reports in groups.
    const unsigned cores = Utils::UsableCores();
    const Utils::WorkerSlots slots = Utils::WorkerSlots::Take(
        reports && BackgroundReports && reports->WritesInBackground() ? (cores > 2 ? cores - 2 : 1) : 0);
    const unsigned writerCount = slots.Count();
    // Twice as many lines as writers, so that a writer finds the next report waiting.
    const std::size_t mostInHand = 2 * static_cast<std::size_t>(writerCount);
    // Last, so that it has ended before what its reports use goes.
    std::optional<ReportWorkers> workers;
    if (writerCount > 0) workers.emplace(writerCount);
    const auto finishOldest = [&](bool wait) {
        LineInHand& oldest = *inHand.front();
        if (!wait && !workers->Done(oldest.job)) return false;
        const Clock::time_point start = Clock::now();
        workers->Wait(oldest.job);
        outcome.ReportSeconds += SecondsSince(start);
        finish(oldest);
        inHand.pop_front();
        return true;
    };

    // Each file's lines looked at once, not once per line of the run.
    std::vector<std::string> qcNames =
        Domain::SPS::QCLineNames(std::vector<const Domain::SPS::TLineData*>(lines.begin(), lines.end()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (host_.StopRequested()) {
            outcome.Stopped = true;
            break;
        }
        Domain::SPS::TLineData* line = lines[i];
        if (!line) continue;
        host_.LineStarting(i, lines.size(), *line);
        auto current = std::make_unique<LineInHand>();
        current->index = i;
        qc_line_struct& qcLine = current->qcLine;
        std::vector<qc_results_struct>& results = current->results;
        std::vector<std::string>& held = current->held;
        MakeQCLine(*line, std::move(qcNames[i]), qcLine, false);
        try {
            std::vector<std::string> errors;
            try {
                processor->Process(*line, qcLine, results, errors);
            } catch (...) {
                held.insert(held.end(), errors.begin(), errors.end());
                throw;
            }
            held.insert(held.end(), errors.begin(), errors.end());
        } catch (...) {
            held.push_back("Error processing line " + qcLine.name);
            outcome.Succeeded = false;
            current->processed = false;
            // The line keeps its place in both lists, marked as a processing error.
            line->qcStatus = QCProcess::QCStatusError;
            qcLine.qc_status = QCProcess::QCStatusError;
            results.clear();
        }
        // A line that was processed stays processed: a failed store or report is told as such.
        if (current->processed && store) {
            const Clock::time_point start = Clock::now();
            std::string pending;
            std::string error;
            std::string thrown;
            bool written = false;
            try {
                written = store->Write(qcLine, results, pending, error);
            } catch (const std::exception& e) {
                thrown = std::string(":\n\n") + e.what();
            } catch (...) {
                thrown = ":\n\nunknown failure";
            }
            outcome.StoringSeconds += SecondsSince(start);
            if (!pending.empty()) held.push_back("Error when writing to database:\n\n" + pending);
            if (!written) {
                held.push_back("Error writing database for line " + qcLine.name +
                               (thrown.empty() && !error.empty() ? ":\n\n" + error : thrown));
                outcome.Succeeded = false;
            }
        }
        const bool ownReport = current->processed && reports && claimReport(qcLine, current->reportErrors);
        if (workers) {
            LineInHand& l = *current;
            if (ownReport) {
                l.job.work = [&writeReport, &l] { writeReport(l); };
                workers->Start(l.job);
            } else {
                l.job.done = true;
            }
            inHand.push_back(std::move(current));
            while (!inHand.empty() && finishOldest(inHand.size() > mostInHand)) {
            }
            continue;
        }
        if (ownReport) {
            const Clock::time_point start = Clock::now();
            writeReport(*current);
            outcome.ReportSeconds += SecondsSince(start);
        }
        finish(*current);
    }
    while (!inHand.empty()) finishOldest(true);
    workers.reset();

    if (store) {
        const Clock::time_point start = Clock::now();
        store->Close();
        outcome.StoringSeconds += SecondsSince(start);
    }
    {
        if (ownProcessor) ownProcessor->SetStoppable(!outcome.Stopped);
        std::vector<std::string> errors;
        if (!processor->Finish(errors)) outcome.Succeeded = false;
        outcome.CopiesStopText = processor->StopText();
        messages.AddAll(errors);
    }
    if (reports) {
        const Clock::time_point start = Clock::now();
        std::vector<std::string> errors;
        try {
            reports->WriteSummaries(settings_.Items, settings_.Tests, ReportSettings, errors);
            outcome.SummariesWritten = true;
        } catch (...) {
            errors.push_back("Error writing the summaries");
            outcome.Succeeded = false;
        }
        messages.AddAll(errors);
        outcome.ReportSeconds += SecondsSince(start);
    }
    return outcome;
}

}  // namespace QC
