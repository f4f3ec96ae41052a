// A load that reads the source, receiver and relation files on worker threads shows, asks and stores
// exactly what a load on one thread does.
#include "app/FileAccessError.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectSession.h"
#include "project/SPSStoreLoader.h"
#include "tests/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Everything the load says or asks, in one ordered list.
struct Trace {
    // Kept in call order, since the tests compare two loads with a plain vector comparison: the
    // same messages in another order count as a difference.
    std::vector<std::string> said;
};

// Writes to the same trace as TracingHooks, so the order between what the host is told and what
// the domain hooks are told is compared too.
struct TracingHost : App::IProjectHost {
    Trace& trace;
    explicit TracingHost(Trace& t) : trace(t) {}
    void ShowError(const std::string& m) override { trace.said.push_back("error: " + m); }
    void ShowWarning(const std::string& m) override { trace.said.push_back("warning: " + m); }
    // Each question is answered yes, so a load goes on past it.
    bool AskYesNo(const std::string& q) override {
        trace.said.push_back("ask: " + q);
        return true;
    }
    void SetStatus(const std::string& t) override { trace.said.push_back("status: " + t); }
    void SetProgressTotal(std::int64_t bytes) override { trace.said.push_back("total: " + std::to_string(bytes)); }
    // Not recorded, so two loads may report progress in different steps and still compare equal.
    // Returning true each time keeps one answer for both loads.
    bool Progress(std::int64_t, std::int64_t) override { return true; }
};

// Puts itself in place of the program-wide message sink, revision resolver and file access handler
// for as long as it lives. It must outlive the load and be destroyed before the trace it refers
// to. Two of these may only be nested, since each puts back what it found.
struct TracingHooks : Domain::SPS::IMessageSink, Domain::SPS::IRevisionResolver {
    Trace& trace;
    int answer, forAll;
    bool resolve;
    Domain::SPS::IMessageSink* previousSink;
    Domain::SPS::IRevisionResolver* previousResolver;
    App::FileAccessErrorHandler previousHandler;
    // Members are initialised in the order they are declared, so trace, answer and forAll are set
    // before the setters hand out this. Each setter returns the hook it replaces, which is kept
    // for the destructor. Without a resolver a null pointer is installed, and a load then has
    // nobody to ask about a revision.
    TracingHooks(Trace& t, bool withResolver, int a, int all)
        : trace(t), answer(a), forAll(all), resolve(withResolver), previousSink(Domain::SPS::SetMessageSink(this)),
          previousResolver(Domain::SPS::SetRevisionResolver(withResolver ? this : nullptr)),
          previousHandler(App::SetFileAccessErrorHandler([this](const std::string& path, const std::string& m) {
              trace.said.push_back("access: " + path + " " + m);
          })) {}
    ~TracingHooks() override {
        Domain::SPS::SetMessageSink(previousSink);
        Domain::SPS::SetRevisionResolver(previousResolver);
        App::SetFileAccessErrorHandler(previousHandler);
    }
    void ShowError(const std::string& m) override { trace.said.push_back("sink error: " + m); }
    void ShowWarning(const std::string& m) override { trace.said.push_back("sink warning: " + m); }
    // Gives two results: the return value answers for this file, and revisionForAll carries the
    // answer for later files. A forAll of -1 leaves no remembered answer, so the next undecided
    // file is asked about again.
    int AskRevision(const std::string& path, int& revisionForAll) override {
        trace.said.push_back("revision? " + path);
        revisionForAll = forAll;
        return answer;
    }
};

// The demo with generated files beside it: sources of 2,000 points (one of them at an impossible
// time, one file without a revision header), receivers, relations, and a name that is a folder.
struct Survey {
    // Must stay the first member, because settings, prj and sps are all initialised from it.
    TestSupport::TempDir dir;
    ProjectTest::ScratchSettings settings{dir};
    std::string prj = ProjectTest::CopyDemo(dir);
    fs::path sps = dir.Path() / "demo" / "SPS";

    // Plain: no header and a layout that does not tell the revision.
    void WritePoints(const std::string& name, char type, int lines, bool plain) const {
        // Binary mode keeps the \r\n endings as written on every platform.
        std::FILE* out = std::fopen((sps / name).string().c_str(), "wb");
        if (!plain) std::fputs("H00 SPS format version num.     SPS 2.1;\r\n", out);
        for (int l = 0; l < lines; ++l)
            for (int s = 0; s < 1000; ++s) {
                // Points are 8 seconds apart from 06:00:00, so s = 999 falls at 08:13:12 and no
                // line runs past midnight.
                const int clock = 6 * 3600 + s * 8;
                // Only the hour is replaced, and only for the 501st point of the second line:
                // clock is 25600 there, so 07:06:40 is written as 25:06:40. Each file needs at
                // least two lines to hold such a record.
                const int hour = l == 1 && s == 500 ? 25 : clock / 3600;
                std::fprintf(out, plain ? "%c%10.0f%10.2f  1%c1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%03d%02d%02d%02d\r\n"
                                        : "%c%10.2f%10.2f  1%c1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%03d%02d%02d%02d\r\n", type,
                             (type == 'S' ? 5001 : 2001) + l + 0.0, 1001.0 + s, plain ? '0' : (type == 'S' ? 'E' : 'G'), 0,
                             (20 + s % 7) / 10.0, 0, 0, 10.0, (6000000 + s * 125) / 10.0,
                             (65000000 + l * 500 + s % 3) / 10.0, 25.0, 100 + l, hour, clock / 60 % 60, clock % 60);
            }
        std::fclose(out);
    }
    void WriteRelations(const std::string& name, int shots) const {
        std::FILE* out = std::fopen((sps / name).string().c_str(), "wb");
        std::fputs("H00 SPS format version num.     SPS 2.1;\r\n", out);
        for (int s = 0; s < shots; ++s)
            for (int k = 0; k < 2; ++k)
                std::fprintf(out, "X%6d%8d11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1, s + 1, 5001.0 + s / 1000,
                             1001.0 + s % 1000, k * 240 + 1, k * 240 + 240, 2001.0 + k, 1001.0 + s % 760,
                             1240.0 + s % 760);
        std::fclose(out);
    }
    Survey() {
        WritePoints("Gen.s01", 'S', 2, false);
        WritePoints("Plain.s01", 'S', 2, true);
        WritePoints("Gen.r01", 'R', 3, false);
        WriteRelations("Gen.x01", 2000);
        // Named like a receiver file, but a folder cannot be read as one, so this entry makes the
        // load report a failure.
        fs::create_directory(sps / "Folder.r01");
    }
};

// Turns the state into text so that two loads can be compared as strings. Files are written in
// slot order, so a file that lands in another slot shows as a difference.
std::string Stored(const App::OpenProjectState& state) {
    std::ostringstream out;
    out << state.DataLoaded << ' ' << state.RememberedRevisionAnswer << ' ' << state.SourcePointCount << ' '
        << state.ReceiverPointCount << '\n';
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        out << "kind " << kind << ' ' << state.LoadedFileCount[static_cast<std::size_t>(kind)] << ' '
            << state.ListedFileCount(kind) << '\n';
        for (std::int32_t i = 0; i < state.ListedFileCount(kind); ++i) {
            const Domain::SPS::TFileData* file = state.Files(kind).Find(static_cast<std::size_t>(i));
            // Find makes no file object, so an unused slot stays unused and simply adds nothing to
            // the text.
            if (!file) continue;
            // Pointers differ from one state to the next, so they are written as yes or no:
            // whether revisionForAll points at this state's own remembered answer, and whether a
            // progress callback is set.
            out << file->name << ' ' << file->loaded << file->readOk << ' ' << file->recType << file->revision << ' '
                << file->revisionOverride << ' ' << file->skippedRecords << ' ' << file->headerLines.size() << ' '
                << file->minEasting << ' ' << file->maxNorthing << ' ' << (file->revisionForAll == &state.RememberedRevisionAnswer)
                << (file->parms.progress != nullptr) << '\n';
            for (const auto& line : file->lines) {
                // Checked here and not written out, as the address differs between loads. A file
                // object moved after reading would leave its lines pointing at the old one.
                EXPECT_EQ(line.owner, file);
                out << ' ' << line.name << ' ' << line.lineNumber << ' ' << line.points.size() << ' '
                    << line.relations.size();
                for (const auto& p : line.points)
                    out << ' ' << p.pointNumber << ',' << p.easting << ',' << p.northing << ',' << static_cast<int>(p.hour) << ','
                        << p.timeText().view() << ',' << p.fileLineNumber;
                for (const auto& r : line.relations)
                    out << ' ' << r.fieldRecord << ',' << r.srcPointNumber << ',' << r.rcvLineNumber << ','
                        << r.fromChannel << ',' << r.toReceiver << ',' << r.fileLineNumber;
                out << '\n';
            }
        }
    }
    return out.str();
}

struct Outcome {
    bool ok = false;
    std::vector<std::string> said;
    std::string stored;
};

// One way to run a load; answer and forAll matter only when resolver is true.
struct Case {
    const char* what;
    bool generated;  // the generated files listed with the demo's
    bool second;     // listed after a first load of the demo
    bool resolver;
    int answer, forAll;
};

// Builds a new state for each call, so nothing carries over from one load to the next. The
// concurrent flag is the only thing that differs between the two loads of a case.
Outcome Load(const Survey& survey, const Case& c, bool concurrent) {
    Trace trace;
    TracingHooks hooks(trace, c.resolver, c.answer, c.forAll);
    TracingHost host(trace);
    App::OpenProjectState state;
    state.AllocateSlots();
    App::ProjectSession session(state, host, survey.dir.Path().string());
    EXPECT_TRUE(session.OpenProject(survey.prj));
    App::SPSStoreLoader loader(state, host);
    loader.SetConcurrentReads(concurrent);
    // Runs before the generated files are listed, so the load that is measured finds the demo
    // already in its slots.
    if (c.second) {
        EXPECT_TRUE(loader.LoadDatabase());
    }
    if (c.generated) {
        auto& p = state.ProjParms;
        // Gen.s01 is listed twice on purpose, which brings a repeated name into the comparison.
        for (const char* name : {"Gen.s01", "Plain.s01", "Gen.s01"})
            p.S_Files.push_back(file_data_struct{name, 0, 0, 0, true});
        // Goes in front of the demo's file, so the failure comes first and the load has to carry
        // on to the receiver files after it.
        p.R_Files.insert(p.R_Files.begin(), file_data_struct{"Folder.r01", 0, 0, 0, true});
        p.R_Files.push_back(file_data_struct{"Gen.r01", 0, 0, 0, false});
        p.X_Files.push_back(file_data_struct{"Gen.x01", 0, 0, 0x00ff00, true});
    }
    // Drops what opening the project and any first load said; only the last load is compared.
    trace.said.clear();
    Outcome outcome;
    outcome.ok = loader.LoadDatabase();
    outcome.said = trace.said;
    outcome.stored = Stored(state);
    return outcome;
}

bool Mentions(const std::vector<std::string>& said, const std::string& text) {
    for (const std::string& s : said)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST(ConcurrentLoad, ShowsAsksAndStoresWhatASequentialLoadDoes) {
    const Case cases[] = {
        {"the demo", false, false, true, 2, -1},
        {"generated, no resolver", true, false, false, 0, 0},
        {"generated, answered for one file", true, false, true, 1, -1},
        {"generated, answered for all", true, false, true, 1, 1},
        {"generated, joining the loaded demo", true, true, true, 2, 2},
    };
    // Shared by all loads, because messages contain full paths and would differ between two
    // temporary folders.
    const Survey survey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome sequential = Load(survey, c, false);
        const Outcome concurrent = Load(survey, c, true);
        EXPECT_EQ(concurrent.ok, sequential.ok);
        EXPECT_EQ(concurrent.said, sequential.said);
        EXPECT_EQ(concurrent.stored, sequential.stored);
        // The cases reach what they are there for.
        EXPECT_EQ(Mentions(sequential.said, "status: Reading Demo.x01"), !c.second);
        // The demo alone has none of the faults checked below.
        if (!c.generated) continue;
        EXPECT_FALSE(sequential.ok);
        EXPECT_TRUE(Mentions(sequential.said, "Folder.r01"));
        EXPECT_TRUE(Mentions(sequential.said, "sink warning: " + (survey.sps / "Gen.s01").string()));
        EXPECT_EQ(Mentions(sequential.said, "revision? " + (survey.sps / "Plain.s01").string()), c.resolver);
        // Relations are still stored although the load as a whole returned false.
        EXPECT_NE(sequential.stored.find("Gen.x01"), std::string::npos);
    }
}

// The worker threads of a concurrent load, with the thread that waits for them, never outnumber the
// processors the process may use; where there are fewer workers than kinds of file, the kinds read
// first are read on the calling thread, and the load still does what a sequential one does.
TEST(ConcurrentLoad, ThreadsNeverOutnumberTheProcessorsAllowed) {
    const Case c{"generated, answered for all", true, false, true, 1, 1};
    const Survey survey;
    const Outcome sequential = Load(survey, c, false);
    std::string unavailable;
    for (unsigned cpus : {1u, 2u, 4u}) {
        const TestSupport::ScopedCpuLimit limit(cpus);
        // A limit that cannot be set is noted and passed over, so the other counts are still
        // tested.
        if (!limit.Ok()) {
            unavailable += " " + std::to_string(cpus);
            continue;
        }
        SCOPED_TRACE(cpus);
        Outcome concurrent;
        const unsigned added = TestSupport::PeakThreadsAdded([&] { concurrent = Load(survey, c, true); });
        // The added one is the calling thread. With one processor no worker may be started at all;
        // with four, at most three.
        EXPECT_LE(added + 1, cpus);
        EXPECT_EQ(concurrent.said, sequential.said);
        EXPECT_EQ(concurrent.stored, sequential.stored);
    }
    // Comes after the loop because it ends the test: the counts that could be set have been
    // checked by then.
    if (!unavailable.empty()) GTEST_SKIP() << "the process may not use" << unavailable << " processors here";
}

}  // namespace
