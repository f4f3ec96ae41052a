// A QC run with fake processing, store and reports: stopping, a line that throws, a store that
// fails once, and a report folder that cannot be used.
#include "app/SystemUtils.h"
#include "domain/SPSLineData.h"
#include "qc/QCRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Domain::SPS::TLineData;

// Runs QC::QCLineRun over made-up lines and checks what its collaborators were asked to do. For a
// line, the run calls the processor, the store and the reports, and tells the host; each fake here
// notes its calls and can be told to fail at a line by name. The fixture QCLineRunFakes wires the
// fakes to ten lines, L1 to L10, and its tests read the notes once Run has returned. Reports may
// come from other threads, so only that fake locks. The last two tests cover the thread count and
// the checks of the output folders.
struct FakeProcessor : QC::IQCLineProcessor {
    std::string throwOn;
    std::vector<std::string> processed;
    void Process(TLineData& line, qc_line_struct& qcLine, std::vector<qc_results_struct>& results,
                 std::vector<std::string>& errors) override {
        // Noted before the throw, so a line that fails still counts as processed.
        processed.push_back(line.name);
        if (line.name == throwOn) {
            // Put in the list before the exception, to show that errors gathered up to then still
            // reach the host.
            errors.push_back("about to fail");
            throw std::runtime_error("bad line");
        }
        qc_results_struct result;
        result.idx = 0;
        result.item_name = "item of " + line.name;
        results.push_back(result);
        // The status is set on the survey's line and on the QC record, because the tests check
        // both: 2 here, against 1 after a throw.
        line.qcStatus = 2;
        qcLine.qc_status = 2;
    }
};

struct FakeStore : QC::IQCLineStore {
    bool openFails = false;
    std::string failOn;
    std::vector<std::string> written;
    bool closed = false;
    // Set by a failed write and handed out through `pending` by the next one, as an error that
    // surfaces one line late.
    bool leftOver = false;
    bool Open(std::string& error) override {
        if (openFails) error = "cannot open";
        return !openFails;
    }
    bool Write(qc_line_struct& line, std::vector<qc_results_struct>& results, std::string& pending,
               std::string& error) override {
        if (leftOver) pending = "left over";
        // Cleared before the failure check, so the late error is given once, and a write that
        // fails now can set it again.
        leftOver = false;
        if (line.name == failOn) {
            leftOver = true;
            error = "disk full";
            return false;
        }
        // The processor adds one result per line and none when it throws, so a line that threw
        // must not get this far.
        EXPECT_EQ(results.size(), 1u);
        written.push_back(line.name);
        return true;
    }
    void Close() override { closed = true; }
};

// Line reports written beside the run when `background` allows it, perhaps several at once; they
// record the lines reported (in the order they were written) and the threads they ran on. The report
// of a slow line takes a while, so that the reports after it may be done first.
struct FakeReports : QC::IQCRunReports {
    bool background = false;
    std::set<std::string> throwOn;
    std::string failOn;
    std::string slow;
    std::mutex mutex;
    std::vector<std::string> reported;
    std::vector<std::thread::id> threads;
    // The highest number of live threads seen from inside a report, which the thread test compares
    // with the count before the run.
    unsigned mostAlive = 0;
    std::vector<std::pair<std::string, std::string>> summaryPairs;
    int summaries = 0;
    bool WritesInBackground() const override { return background; }
    bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                         const QC::QCReportSettings&, std::vector<std::string>&) override {
        // Sleeps before taking the lock; holding it would make the other writers wait and they
        // could not overtake the slow line.
        if (line.name == slow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        {
            // Guards the three records below when several reports are written at once.
            const std::lock_guard<std::mutex> lock(mutex);
            reported.push_back(line.name);
            threads.push_back(std::this_thread::get_id());
            mostAlive = std::max(mostAlive, TestSupport::ThreadsAlive());
        }
        // Comes after the recording, so a report that fails is still listed in `reported`. An
        // exception leads to a message for the host, while a plain false is only counted as
        // failed.
        if (throwOn.count(line.name)) throw std::runtime_error("no space for the plots");
        return !results.empty() && line.name != failOn;
    }
    // The lines reported, whatever the order they were written in.
    std::set<std::string> Reported() const { return {reported.begin(), reported.end()}; }
    void AddToSummaries(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                        const std::vector<Domain::QCParmList>&, const QC::QCReportSettings&,
                        std::vector<std::string>&) override {
        EXPECT_EQ(summaries, 0) << "every line comes before the summaries are written";
        // Pairs keep the order of the calls, which lets a test find line L4 at index 3. The check
        // for empty results covers a line that threw, where results[0] does not exist.
        summaryPairs.emplace_back(line.name, results.empty() ? "" : results[0].item_name);
    }
    void WriteSummaries(const std::vector<Domain::QCParmList>&, const Domain::QCTestParms&, const QC::QCReportSettings&,
                        std::vector<std::string>&) override {
        ++summaries;
    }
};

// Asks to stop while the given line is processed; the run reads it before the next line.
// The messages and the lines done, in one list, as a window would show them.
struct StopHost : QC::IQCRunHost {
    std::string stopDuring;
    bool stop = false;
    std::vector<std::string> messages;
    // Messages and finished lines go into one list because two separate lists could not show which
    // came first.
    std::vector<std::string> heard;
    void LineStarting(std::size_t, std::size_t, TLineData& line) override {
        // Set when the line starts, so the line itself is still finished. The flag is not reset,
        // and later questions get the same answer.
        if (line.name == stopDuring) stop = true;
    }
    bool StopRequested() override { return stop; }
    void LineDone(std::size_t, std::size_t, const qc_line_struct& line, const std::vector<qc_results_struct>&) override {
        heard.push_back("done " + line.name);
    }
    void Message(const std::string& text) override {
        messages.push_back(text);
        heard.push_back(text);
    }
};

// Every case twice: reports written on the run's thread, and beside it while the next line runs.
class QCLineRunFakes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        reports.background = GetParam();
        // Sized before the loop takes addresses; adding lines afterwards could move them and break
        // `chosen`.
        survey.resize(10);
        for (std::size_t i = 0; i < survey.size(); ++i) {
            survey[i].name = "L" + std::to_string(i + 1);
            survey[i].filePath = "/survey/demo.s01";
            chosen.push_back(&survey[i]);
        }
    }
    // The run gets pointers to the fixture's fakes and is gone on return, so what the tests read
    // afterwards is the fakes' own records and the returned outcome.
    QC::QCRunOutcome Run(bool reportsUsable = true) {
        QC::QCLineRun run(settings, host);
        run.Processor = &processor;
        run.Store = &store;
        run.Reports = &reports;
        run.ReportsUsable = reportsUsable;
        return run.Run(chosen);
    }
    std::vector<TLineData> survey;
    std::vector<TLineData*> chosen;
    QC::QCRunSettings settings;
    StopHost host;
    FakeProcessor processor;
    FakeStore store;
    FakeReports reports;
};

// The stop is asked for at the start of L3, so L3 is processed, stored and reported, and L4 is not
// begun. The summaries are still written once, for three lines, and the store is closed.
TEST_P(QCLineRunFakes, StopDuringLineThreeFinishesItAndSummarisesThree) {
    host.stopDuring = "L3";
    const QC::QCRunOutcome outcome = Run();
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_EQ(processor.processed, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(store.written, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(reports.Reported(), (std::set<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(outcome.Lines.size(), 3u);
    EXPECT_EQ(reports.summaries, 1);
    EXPECT_EQ(reports.summaryPairs.size(), 3u);
    EXPECT_TRUE(store.closed);
}

TEST_P(QCLineRunFakes, ALineThatThrowsKeepsItsPlaceAndTheRunGoesOn) {
    processor.throwOn = "L4";
    const QC::QCRunOutcome outcome = Run();
    // Asserted, not just expected, because the checks below read index 3.
    ASSERT_EQ(outcome.Lines.size(), 10u);
    ASSERT_EQ(reports.summaryPairs.size(), 10u);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Lines[3].qc_status, 1);
    EXPECT_EQ(survey[3].qcStatus, 1);
    // The line that threw keeps its place among the summaries but brings no results.
    EXPECT_EQ(reports.summaryPairs[3], (std::pair<std::string, std::string>{"L4", ""}));
    // Every summary pair is a line with its own results.
    for (const auto& [line, item] : reports.summaryPairs) {
        if (line != "L4") {
            EXPECT_EQ(item, "item of " + line);
        }
    }
    EXPECT_EQ(store.written.size(), 9u);
    // The processor's own error comes first, then the run's message, which names the line without
    // the exception's text.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"about to fail", "Error processing line L4"}));
}

// L2's report throws and L5's returns false: both count as failed, leaving 8 of 10 written, yet
// the run succeeds and L2 keeps status 2.
TEST_P(QCLineRunFakes, AReportThatFailsLeavesTheLineProcessedAndStored) {
    reports.throwOn = {"L2"};
    reports.failOn = "L5";
    const QC::QCRunOutcome outcome = Run();
    EXPECT_TRUE(outcome.Succeeded) << "processing and storing went well";
    EXPECT_EQ(store.written.size(), 10u);
    EXPECT_EQ(outcome.Lines[1].qc_status, 2);
    EXPECT_EQ(survey[1].qcStatus, 2);
    EXPECT_EQ(outcome.ReportsWritten, 8u);
    EXPECT_EQ(outcome.ReportsFailed, 2u);
    // One message only, since L5's false gives no text to pass on.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Error writing the report of line L2: no space for the plots"});
}

TEST_P(QCLineRunFakes, AFailedStoreDoesNotSkipTheNextLine) {
    store.failOn = "L2";
    const QC::QCRunOutcome outcome = Run();
    EXPECT_EQ(store.written.size(), 9u);
    // L3 stands right after L1: the failed write costs L2 its place and nothing else.
    EXPECT_EQ(store.written[1], "L3");
    // The second message is the error left behind by L2, delivered during the write of L3.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Error writing database for line L2:\n\ndisk full",
                                                       "Error when writing to database:\n\nleft over"}));
    // L2 still gets its report though it was not stored.
    EXPECT_EQ(reports.reported.size(), 10u);
}

// With the folder marked unusable neither reports nor summaries are asked for, and this alone does
// not make the run a failure.
TEST_P(QCLineRunFakes, AnUnusableReportFolderStillStoresEveryLine) {
    const QC::QCRunOutcome outcome = Run(false);
    EXPECT_EQ(store.written.size(), 10u);
    EXPECT_TRUE(reports.reported.empty());
    EXPECT_EQ(reports.summaries, 0);
    EXPECT_TRUE(outcome.Succeeded);
}

TEST_P(QCLineRunFakes, ADatabaseThatDoesNotOpenIsReportedAndLinesStillRun) {
    store.openFails = true;
    const QC::QCRunOutcome outcome = Run();
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0], "Error when opening database:\n\ncannot open");
    EXPECT_EQ(reports.reported.size(), 10u);
}

// Four lines go wrong in three ways. L1 is slow as well as failing, so with several writers later
// reports finish first, and the host must still hear everything in line order.
TEST_P(QCLineRunFakes, MessagesAndLinesComeInRunOrderWhereverTheReportsAreWritten) {
    reports.throwOn = {"L1", "L4"};
    // With more than one writer, the reports after the first are done before it.
    reports.slow = "L1";
    processor.throwOn = "L2";
    store.failOn = "L3";
    const QC::QCRunOutcome outcome = Run();
    // Within a line the order is processing, store, report, then done. L4 shows it: the store's
    // late error from L3 comes before L4's own report error.
    std::vector<std::string> expected{"Error writing the report of line L1: no space for the plots", "done L1",
                                      "about to fail", "Error processing line L2", "done L2",
                                      "Error writing database for line L3:\n\ndisk full", "done L3",
                                      "Error when writing to database:\n\nleft over",
                                      "Error writing the report of line L4: no space for the plots", "done L4"};
    for (int i = 5; i <= 10; ++i) expected.push_back("done L" + std::to_string(i));
    EXPECT_EQ(host.heard, expected);
    // The outcome carries the same texts in the same order as the host heard them.
    EXPECT_EQ(outcome.Errors, host.messages);
    // L2 is absent because its processing threw. That leaves nine reports, of which L1 and L4
    // fail, so seven are written and L2 counts as neither.
    EXPECT_EQ(reports.Reported(), (std::set<std::string>{"L1", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"}));
    EXPECT_EQ(outcome.ReportsWritten, 7u);
    EXPECT_EQ(outcome.ReportsFailed, 2u);
    ASSERT_EQ(outcome.Lines.size(), 10u);
    EXPECT_EQ(reports.summaryPairs.size(), 10u);
    // Threads of their own for the reports, one fewer than the processors the run may use (at least
    // one), or the run's.
    const std::set<std::thread::id> threads(reports.threads.begin(), reports.threads.end());
    // With a single usable processor the background setting has no effect, and the branch below
    // applies.
    if (GetParam() && Utils::UsableCores() > 1) {
        // With four processors at most three different threads may have written reports.
        EXPECT_LE(threads.size(), std::max(1u, Utils::UsableCores() - 1));
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    } else {
        EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

// Bool() supplies false and true, so each TEST_P above runs once per way of writing.
INSTANTIATE_TEST_SUITE_P(OnTheRunsThreadOrBeside, QCLineRunFakes, ::testing::Bool());

// Reports go beside the run only where a processor is free for them: the run's thread and the
// reports' never outnumber the processors the process may use.
TEST(QCLineRunThreads, ReportsBesideTheRunOnlyWithAProcessorForThem) {
    std::string unavailable;
    for (unsigned cpus : {1u, 2u, 4u}) {
        // Lives for one pass of the loop. A limit that cannot be set is noted and passed over, so
        // the remaining counts are still tried.
        const TestSupport::ScopedCpuLimit limit(cpus);
        if (!limit.Ok()) {
            unavailable += " " + std::to_string(cpus);
            continue;
        }
        SCOPED_TRACE(cpus);
        std::vector<TLineData> survey(3);
        std::vector<TLineData*> chosen;
        for (TLineData& line : survey) {
            // The size is read before the push, which gives L1, L2 and L3.
            line.name = "L" + std::to_string(chosen.size() + 1);
            line.filePath = "/survey/demo.s01";
            chosen.push_back(&line);
        }
        QC::QCRunSettings settings;
        StopHost host;
        FakeProcessor processor;
        FakeStore store;
        FakeReports reports;
        reports.background = true;
        QC::QCLineRun run(settings, host);
        run.Processor = &processor;
        run.Store = &store;
        run.Reports = &reports;
        // Counted just before the run, so threads the process already has drop out of the sum
        // below.
        const unsigned before = TestSupport::ThreadsAlive();
        run.Run(chosen);
        ASSERT_EQ(reports.reported.size(), 3u);
        // The difference is the threads added, and the 1 stands for the run's own thread. With two
        // processors and one writer, 2 - 1 + 1 = 2 is just allowed.
        EXPECT_LE(reports.mostAlive - before + 1, cpus);
        // Reading threads[0] relies on the assertion above. One processor must keep the report on
        // the run's thread, more must move it off.
        EXPECT_EQ(reports.threads[0] != std::this_thread::get_id(), cpus > 1);
    }
    // Left to the end so that every count that could be set has been checked before the test is
    // marked as skipped.
    if (!unavailable.empty()) GTEST_SKIP() << "the process may not use" << unavailable << " processors here";
}

TEST(QCRunFolders, ReportFolderMadeOneLevelDeepAndOldTestReportRemoved) {
    TestSupport::TempDir dir;
    QC::QCRunSettings settings;
    settings.ReportFolder = dir.File("Reports");
    EXPECT_TRUE(QC::CheckRunFolders(settings).ReportUsable);
    EXPECT_TRUE(std::filesystem::is_directory(settings.ReportFolder));
    // The parent does not exist either, and the check makes only the last level, so the folder
    // stays unusable.
    settings.ReportFolder = dir.File("Missing/Reports");
    EXPECT_FALSE(QC::CheckRunFolders(settings).ReportUsable);
    settings.ReportFolder = "";
    EXPECT_FALSE(QC::CheckRunFolders(settings).ReportUsable);

    // Fail-code folder: only checked when a test uses fail codes; a path under a file cannot be made.
    std::ofstream(dir.File("file")) << "x";
    settings.FailCodeFolder = dir.File("file/codes");
    // The path cannot be made, yet nothing is reported because no test is set.
    EXPECT_FALSE(QC::CheckRunFolders(settings).FailCodeFolderMissing);
    // The last two fields are the fail code, D, and its switch, 1; together they make the folder
    // needed.
    settings.Tests = {{{{"0", "0", "", "0", "5", "D", "1"}}}};
    EXPECT_TRUE(QC::CheckRunFolders(settings).FailCodeFolderMissing);
    // Two levels are missing here and it still passes, unlike the report folder, whose parent must
    // exist.
    settings.FailCodeFolder = dir.File("codes/deep");
    EXPECT_FALSE(QC::CheckRunFolders(settings).FailCodeFolderMissing);

    // The Reports folder is there since the first check above made it.
    std::ofstream(dir.File("Reports/QC Test Report.txt")) << "old";
    QC::RemoveTestReport(dir.File("Reports"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Reports/QC Test Report.txt")));
}

}  // namespace
