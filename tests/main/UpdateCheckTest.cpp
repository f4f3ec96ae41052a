// The update check: when it is due, what it reads and shows, that it asks over HTTPS only and
// downloads and runs nothing, and the main window's two roads to it.
#include "app/IniSettings.h"
#include "support/DesktopRecorder.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "main/UpdateCheck.h"
#include "main/WebUpdateForm.h"
#include <QApplication>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The difference of the two times is cut to whole days, not the two dates subtracted. A check 1
// day 23 hours ago is 45998.54 against 46000.5: the dates lie two apart, but 1.96 days count as
// one and nothing is due. Each due period is one day more than the frequency suggests: 2, 8 and 31
// days for 1, 2 and 3. Frequency 0 is due at any time, while 4, -1 and 9 are not due even after
// 400 days.
TEST(UpdateCheck, WholeDaysDecideWhetherACheckIsDue) {
    // Half past a whole day, so that a day count taken from the dates alone would give other
    // answers than the table. The case of -31 days is a last check lying in the future: its
    // distance counts without its sign, so a clock once set wrong does not block the check.
    const double now = 46000.5;
    struct Case {
        int frequency;
        double daysAgo;
        bool due;
    } cases[] = {
        {0, 0.0, true},      {1, 1.0 + 23.0 / 24, false}, {1, 2.0, true},     {2, 7.9, false},
        {2, 8.0, true},      {3, 0.0, false},             {3, 30.9, false},   {3, 31.0, true},
        {3, -31.0, true},    {4, 400.0, false},           {-1, 400.0, false}, {9, 400.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::IsUpdateCheckDue(c.frequency, now - c.daysAgo, now), c.due)
            << "frequency " << c.frequency << ", " << c.daysAgo << " days";
}

// Lines are taken from the top until the running version is reached, here 8.70. If it never comes,
// all of the text is shown. In the fourth case the line for 8.70 stands directly under the one for
// 8.71 and is still shown; the list stops at 8.69.
TEST(UpdateCheck, WhatsNewShowsTheEntriesAboveTheRunningVersion) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        Lines text;
        Lines shown;
    } cases[] = {
        {"the entry above", {"Version: 8.71", "Faster QC", "Version: 8.70", "Scan report"}, {"Version: 8.71", "Faster QC"}},
        {"no entry for the running version", {"Version: 8.72", "A", "Version: 8.71", "B"},
         {"Version: 8.72", "A", "Version: 8.71", "B"}},
        {"the running version first", {"Version: 8.70", "Scan report"}, {}},
        {"version lines after the entry count", {"Version: 8.71", "Version: 8.70", "Version: 8.69", "old"},
         {"Version: 8.71", "Version: 8.70"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(App::WhatsNewLines(c.text, "8.70"), c.shown) << c.what;
}

// A descriptor has name=value lines first and, after [WhatsNew], free text kept line by line
// without its line ends. The numbers after the point compare as whole numbers, not as decimal
// fractions: 8.7 is 7 against 70 and so is older than 8.70.
TEST(UpdateCheck, TheDescriptorAndVersionComparison) {
    App::update_descriptor d;
    std::string error;
    ASSERT_TRUE(App::ParseUpdateDescriptor(
        "Version=8.71\r\nDownload=https://www.nolt.example/velmor\r\n[WhatsNew]\r\nVersion: 8.71\r\nNotes\r\n", d, error));
    EXPECT_EQ(d.Version, "8.71");
    EXPECT_EQ(d.DownloadPage, "https://www.nolt.example/velmor");
    EXPECT_EQ(d.WhatsNew, (std::vector<std::string>{"Version: 8.71", "Notes"}));
    // A server's error page arrives as ordinary text, so a missing version line has to fail the
    // parse.
    EXPECT_FALSE(App::ParseUpdateDescriptor("<html>Not found</html>", d, error));
    EXPECT_EQ(error, "The update information names no version");

    EXPECT_TRUE(App::IsNewerVersion("8.71", "8.70"));
    EXPECT_TRUE(App::IsNewerVersion("9.0", "8.70"));
    EXPECT_FALSE(App::IsNewerVersion("8.70", "8.70"));
    EXPECT_FALSE(App::IsNewerVersion("8.7", "8.70"));  // 8.07
    EXPECT_FALSE(App::IsNewerVersion("8.69", "8.70"));
    for (const char* address : {"http://www.nolt.example/x", "ftp://h/x", "file:///etc/passwd", "https://", "x"})
        EXPECT_FALSE(App::IsHttpsAddress(address)) << address;
    EXPECT_TRUE(App::IsHttpsAddress("https://www.nolt.example/media/software/velmor/Velmor.inf"));
}

// Turns the event loop until done() holds or five seconds have passed. A timeout is not reported,
// so the caller has to check the condition again afterwards.
template <class Done>
void RunUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents();
}

// A real local server listens, so a connection attempt would show there. The refusal comes through
// the callback like any other result, and only once the event loop runs.
TEST(UpdateCheck, APlainHttpServerIsNeverAsked) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    App::NetworkUpdateFetcher fetcher(2000);
    std::optional<App::fetch_result> result;
    fetcher.Fetch("http://127.0.0.1:" + std::to_string(server.serverPort()) + "/Velmor.inf",
                  [&](const App::fetch_result& r) { result = r; });
    EXPECT_FALSE(result.has_value());  // never answered inside the call
    RunUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->Ok);
    EXPECT_NE(result->Error.find("HTTPS"), std::string::npos);
    // One more turn of the loop, so that a connection on its way would be pending before the
    // server is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.hasPendingConnections());
}

// Answers every fetch later with the given text; records the addresses asked.
struct StubFetcher : App::IUpdateFetcher {
    std::string body;
    bool ok = true;
    // Not owned: points to the fixture's list and has to be set before the first Fetch.
    std::vector<std::string>* asked;
    void Fetch(const std::string& address, std::function<void(const App::fetch_result&)> done) override {
        asked->push_back(address);
        App::fetch_result r{ok, ok ? body : std::string(), ok ? std::string() : "Host not found"};
        // The zero timer calls done from the event loop after Fetch has returned, which lets the
        // tests see the check still running. The result and the callback are captured by value
        // because the locals of this call are gone by then.
        QTimer::singleShot(0, [r, done] { done(r); });
    }
};

// A main window whose update check asks the stub instead of the network, with opened addresses
// recorded rather than handed to a browser. A test sets the stub's answer, starts a check, calls
// Wait and then looks at asked, opened and the recorded questions.
struct UpdateFixture : MainTest::MainFixture {
    std::vector<std::string> asked;
    // Borrowed: the main window takes ownership of the stub, and this pointer lets a test change
    // the answer afterwards.
    StubFetcher* fetcher = nullptr;
    TestSupport::DesktopRecorder desktop;
    // Bound to a member of desktop, which therefore has to be declared before it.
    std::vector<std::string>& opened = desktop.opened;
    UpdateFixture() {
        auto stub = std::make_unique<StubFetcher>();
        stub->asked = &asked;
        // Taken before the move below, which leaves the local pointer empty.
        fetcher = stub.get();
        main->SetUpdateFetcher(std::move(stub));
    }
    // Returns at once when no check was started, so it also serves the cases in which nothing is
    // due.
    void Wait() { RunUntil([&] { return !main->UpdateCheckRunning(); }); }
    // Reads the file's bytes, so a time held only in memory does not count as written.
    bool LastCheckWritten() const { return TestSupport::ReadFileBytes(dir.File("Velmor.ini")).find("LastUpdateCheck") != std::string::npos; }
};

TEST(UpdateCheck, ANewVersionIsShownWithItsNotesAndOnlyItsDownloadPageIsOpened) {
    UpdateFixture f;
    Settings().SetUpdateCheckFrequency(4);  // never automatically; on demand still works
    f.fetcher->body = "Version=8.71\nDownload=https://www.nolt.example/velmor\n[WhatsNew]\nVersion: 8.71\n"
                      "Faster QC\nVersion: 8.70\nScan report\n";
    // Answers are used in the order queued: first yes to the question, then the update window's.
    f.recorder.QueueResult(Gui::IDYES);
    f.recorder.Queue({1, {}, {1}});  // the update window: open the download page
    // Where the update window stands while it is up: by the main window, as the program's windows open.
    f.main->move(140, 90);
    // Stays at -1, -1 if no update window is found, which fails the comparison further down.
    QPoint placed(-1, -1);
    Gui::ModalResponder recorder;
    // Setting a responder hands back the one before it. The new one notes the window's position
    // and passes the question on, so the queued answers still apply. It holds the variable by
    // reference, which is why that is declared first and filled by this very assignment. The first
    // question finds no update window and leaves the position alone.
    recorder = Gui::SetModalResponder([&](const Gui::ModalQuestion& question) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TWebUpdateForm*>(window)) placed = form->pos();
        return recorder(question);
    });
    f.main->CheckForUpdatesNow();
    EXPECT_TRUE(f.main->UpdateCheckRunning());  // the window goes on while the answer is awaited
    EXPECT_TRUE(f.recorder.Asked().empty());
    f.Wait();
    ASSERT_EQ(f.recorder.Asked().size(), 2u);
    EXPECT_EQ(f.recorder.Asked()[0].Text, "There is a new version available, would you like to see what's new?");
    const Gui::ModalQuestion& window = f.recorder.Asked()[1];
    EXPECT_EQ(window.Title, "Nolt Web Update");
    EXPECT_EQ(window.Text, "A new version is available: 8.71");
    // The notes come as one field joined by line feeds, and end before the entry for 8.70.
    EXPECT_EQ(window.Fields, std::vector<std::string>{"Version: 8.71\nFaster QC"});
    EXPECT_EQ(placed, f.main->pos() + QPoint(20, 60));
    // Puts the earlier responder back before the local variables that the lambda refers to go out
    // of scope.
    Gui::SetModalResponder(recorder);
    EXPECT_EQ(f.opened, std::vector<std::string>{"https://www.nolt.example/velmor"});
    EXPECT_EQ(f.asked, std::vector<std::string>{Settings().GetUpdateCheckAddress()});
    EXPECT_TRUE(f.LastCheckWritten());
}

// Being up to date and failing to reach the server give the same message, so the loop runs both.
TEST(UpdateCheck, OnDemandTellsWhenThereIsNothingNewAndTheAddressIsASetting) {
    UpdateFixture f;
    {
        Settings settings;
        // Written straight into the settings file and flushed by UpdateFile, as if edited by hand;
        // the check has to pick it up from there.
        App::IniSettings ini(settings.GetFileName(), false, 100);
        ini.WriteString("APPLICATION", "UpdateCheckAddress", "https://mirror.example/Velmor.inf");
        ini.UpdateFile();
    }
    for (bool reachable : {true, false}) {
        f.fetcher->ok = reachable;
        f.fetcher->body = "Version=8.70\nDownload=https://www.nolt.example/velmor\n";
        f.main->CheckForUpdatesNow();
        f.Wait();
        EXPECT_EQ(f.recorder.Last().Text, "There are no updates available at the moment.");
    }
    EXPECT_EQ(f.asked, (std::vector<std::string>{"https://mirror.example/Velmor.inf", "https://mirror.example/Velmor.inf"}));
    EXPECT_TRUE(f.opened.empty());
}

TEST(UpdateCheck, TheAutomaticCheckRunsWhenDueSaysNothingWhenNoneAndWritesTheTimeOnlyWhenItRan) {
    UpdateFixture f;
    f.fetcher->body = "Version=8.70\n";
    // Monthly on the very first start: the last check reads as now, nothing is due or written.
    f.main->RunAutomaticUpdateCheck();
    f.Wait();
    EXPECT_TRUE(f.asked.empty());
    EXPECT_FALSE(f.LastCheckWritten());
    // Frequency 0 makes the check due whatever the last time was. The answer names the running
    // version, so the check runs and writes its time without asking the user anything.
    Settings().SetUpdateCheckFrequency(0);
    f.main->RunAutomaticUpdateCheck();
    f.Wait();
    EXPECT_EQ(f.asked.size(), 1u);
    EXPECT_TRUE(f.recorder.Asked().empty());
    EXPECT_TRUE(f.LastCheckWritten());
}

}  // namespace
