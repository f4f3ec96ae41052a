// Writers of every tier against a file system that takes nothing: each message names the file in
// full and gives the system's reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AtomicFileWriter.h"
#include "app/IniSettings.h"
#include "app/VectorUtils.h"
#include "app/ZipArchive.h"
#include "db/QCDBManager.h"
#include "project/SetupRules.h"
#include "project/VelmorProjectFile.h"
#include "qc/QCSpecFailures.h"
#include "reports/PdfDocumentExtras.h"
#include "reports/ReportWriterFactory.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using TestSupport::SmallFileSystem;

namespace {

// Gives "" for an empty list, so a writer that reports nothing fails the search for its file name.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// Each case supplies a preparation and a write that returns the error text. InSmallFileSystem runs
// them with a read-only or a full file system at the folder disk, and the text is then searched
// for the complete path and the system's reason. A new writer is covered by adding a row.
TEST(WriteFailures, EachWriterNamesTheFileAndTheSystemsReason) {
    TestSupport::TempDir dir;
    const fs::path disk = dir.Path() / "disk";
    fs::create_directories(disk);
    // Made beforehand on the ordinary disk: an archive to unpack and the bytes of a PDF report.
    const std::string member = dir.File("line.s01");
    TestSupport::WriteFileBytes(member, std::string(20000, 'S'));
    const std::string zip = dir.File("line.zip");
    ASSERT_TRUE(App::WriteZipArchive(nullptr, zip, {{member, "line.s01"}}, 20000));
    {
        auto writer = App::CreateReportWriter(dir.File("first.pdf"));
        ASSERT_TRUE(writer->BeginDocument());
        writer->WriteParagraph(std::string(2000, 'x'));
        ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();
    }
    const QByteArray pdf = QByteArray::fromStdString(TestSupport::ReadFileBytes(dir.File("first.pdf")));

    // The write function returns the message and not a success flag, so a writer that fails
    // silently gives an empty text and is caught. A nested folder or an older file that the write
    // needs belongs in prepare.
    struct Case {
        const char* what;
        fs::path target;  // named in the message
        std::function<void()> prepare;
        std::function<std::string()> write;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"lines appended", disk / "run.log", nothing,
         [&] {
             std::string error;
             Utils::WriteLinesToFile((disk / "run.log").string(), {"a line"}, true, &error);
             return error;
         }},
        {"lines replaced", disk / "list.txt", [&] { TestSupport::WriteFileBytes(disk / "list.txt", "old"); },
         [&] {
             std::string error;
             // The file exists beforehand, so the case goes through replacing a file; the append
             // case above starts without one.
             Utils::WriteLinesToFile((disk / "list.txt").string(), {"a line"}, false, &error);
             return error;
         }},
        {"spec failures", disk / "SpecFailures" / "SpecFailures.csv", [&] { fs::create_directories(disk / "SpecFailures"); },
         [&] {
             std::vector<std::string> errors;
             // An empty list of failures must still lead to an attempt to write the file, or no
             // error would come back and the case would fail.
             QC::WriteSpecFailures((disk / "SpecFailures").string(), {}, errors);
             return Joined(errors);
         }},
        {"archive member", disk / "line.s01", nothing,
         [&] {
             std::string problem;
             // The archive lies on the ordinary disk and can be read, so the failure has to come
             // from the unpacked copy.
             App::CopyFirstArchiveMember(zip, (disk / "line.s01").string(), problem);
             return problem;
         }},
        {"PDF report", disk / "report.pdf", nothing,
         [&] {
             std::string error;
             App::WritePdfWithExtras(pdf, {}, (disk / "report.pdf").string(), error);
             return error;
         }},
        {"project file", disk / "Survey.prj", nothing,
         [&] {
             VelmorProjectFile file((disk / "Survey.prj").string());
             file.Save(proj_parms_struct{});
             return file.GetErrorText();
         }},
        {"settings", disk / "config" / "Velmor.ini", [&] { fs::create_directories(disk / "config"); },
         [&] {
             App::IniSettings ini((disk / "config" / "Velmor.ini").string());
             // Gives UpdateFile a changed value to write out; the message is then taken from the
             // settings object, as it is from the project file above.
             ini.WriteString("Files", "Last", "/survey/line.s01");
             ini.UpdateFile();
             return ini.GetErrorText();
         }},
    };
    // Seven cases on two kinds of file system make 14 runs, each with its own trace text for a
    // failure.
    for (const SmallFileSystem kind : {SmallFileSystem::ReadOnly, SmallFileSystem::Full}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == SmallFileSystem::ReadOnly ? ", read-only" : ", full"));
            const auto message = TestSupport::InSmallFileSystem(disk, kind, c.prepare, c.write);
            // No message at all means that the file system could not be set up, which says nothing
            // about the writers. The skip leaves the whole test, the database check below
            // included.
            if (!message) GTEST_SKIP() << "this process may not mount a file system of its own";
            EXPECT_NE(message->find(c.target.string()), std::string::npos) << *message;
            // Asking strerror for the text keeps the comparison right whatever wording the system
            // uses.
            const std::string reason = std::strerror(kind == SmallFileSystem::ReadOnly ? EROFS : ENOSPC);
            EXPECT_NE(message->find(reason), std::string::npos) << *message;
        }
    }
    // The QC database's folder on a read-only disk (a full one is not yet told with its file).
    const auto message = TestSupport::InSmallFileSystem(disk, SmallFileSystem::ReadOnly, nothing, [&] {
        return DB::QCDBManager(disk.string()).GetErrorText();
    });
    // Asserted and not skipped, since a file system was set up for each run of the loop above.
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Unable to create folder " + (disk / "Database").string() + ": " + std::strerror(EROFS) + "\n");
}

// The reports of a QC run's batch on a full disk: each failed report names its file and the system's
// reason, and the report it was to replace stays as it was.
TEST(WriteFailures, AReportRunOnAFullDiskKeepsEachOldReport) {
    TestSupport::TempDir dir;
    const fs::path disk = dir.Path() / "disk";
    fs::create_directories(disk);
    {
        auto writer = App::CreateReportWriter(dir.File("first.pdf"));
        ASSERT_TRUE(writer->BeginDocument());
        // The letter goes round the alphabet, so paragraph 26 starts again with 'a'.
        for (int i = 0; i < 40; ++i) writer->WriteParagraph(std::string(100, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();
    }
    const std::string pdf = TestSupport::ReadFileBytes(dir.File("first.pdf"));
    const std::string old = "an old report";
    const auto message = TestSupport::InSmallFileSystem(
        disk, SmallFileSystem::Full,
        [&] {
            for (const char* name : {"a.pdf", "b.pdf"}) TestSupport::WriteFileBytes(disk / name, old);
        },
        [&] {
            // The batch must outlive its scope. Declared first, it is destroyed last, after the
            // scope has ended.
            App::AtomicWriteBatch batch(disk.string());
            const App::AtomicWriteBatch::Scope scope(&batch);
            std::string said;
            for (const char* name : {"a.pdf", "b.pdf"}) {
                std::string error;
                // A save that wrongly claims success adds "written" in place of an error, and the
                // search for its path and reason below then fails.
                if (App::WriteFinishedPdf(pdf, (disk / name).string(), error)) said += std::string(name) + " written\n";
                else said += error + "\n";
                const std::string now = TestSupport::ReadFileBytes(disk / name);
                // Read back straight after each save: either the old text or the whole new report
                // is accepted, and a truncated or empty file is neither.
                if (now != old && now != pdf) said += std::string(name) + " is neither old nor new\n";
            }
            return said;
        });
    if (!message) GTEST_SKIP() << "this process may not mount a file system of its own";
    // Both names are looked for, so the failure of the first report may not keep the second from
    // being tried and reported.
    for (const char* name : {"a.pdf", "b.pdf"}) {
        EXPECT_NE(message->find((disk / name).string() + ": " + std::strerror(ENOSPC)), std::string::npos) << *message;
    }
    EXPECT_EQ(message->find("neither"), std::string::npos) << *message;
}
