// The fail-code copy as the program wires it: it holds each line once however often the lines are
// run, whatever they are named.
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = MainTest::fs;

// The records of a file whose first character is the given record type, with line ends dropped.
std::vector<std::string> Records(const fs::path& file, char type) {
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::vector<std::string> records;
    for (std::string record; std::getline(in, record);) {
        if (!record.empty() && record.back() == '\r') record.pop_back();
        if (!record.empty() && record[0] == type) records.push_back(record);
    }
    return records;
}

// The file's point records per text of the line columns (2-11), blanks kept.
std::map<std::string, int> LineCounts(const fs::path& file, char type) {
    std::map<std::string, int> counts;
    for (const std::string& record : Records(file, type)) ++counts[record.substr(1, 10)];
    return counts;
}

// Each data record whose line columns (2-11) hold a key of names takes the key's value there.
void RenameLines(const fs::path& file, const std::map<std::string, std::string>& names) {
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::string text;
    for (std::string record; std::getline(in, record);) {
        if (record.size() > 11 && record[0] != 'H') {
            const auto found = names.find(record.substr(1, 10));
            if (found != names.end()) record.replace(1, 10, found->second);
        }
        text += record + "\n";
    }
    TestSupport::WriteFileBytes(file, text);
}

// The receiver category with one attribute item whose test writes fail code F, its copies into the
// demo's "FailCodes" and no reports: a report folder under a regular file, and the question whether
// to go on without reports answered OK.
void ConfigureFailCodes(MainTest::MainFixture& f) {
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[1];
    qc.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    qc.Test_Parms = {{{{"0", "5", "", "-100", "100", "F", "1"}}}};
    qc.Fail_Code_Precedence = "F";
    qc.Fail_Code_SPS_Folder = (f.demo / "FailCodes").string();
    TestSupport::WriteFileBytes(f.demo / "plain", "x");
    qc.Report_Folder = (f.demo / "plain" / "Reports").string();
    App::ProjectState().ProjParms.Current_Category_QC = 1;
}

// Process All twice over the demo's receivers named four ways: a revision 2.1 file whose line names
// are whole numbers, F10.2 numbers or texts, with and without "Keep linename". After each run the
// copy holds every record of the file once, its lines apart under the texts the SPS writer gives them.
TEST(MainQCOutputs, EachProcessAllLeavesOneCopyOfEachLineWhateverTheNames) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> names;  // the demo's line texts to the file's
        bool keepNames;
        std::vector<std::string> copyLines;  // the copy's line texts
    };
    const std::map<std::string, std::string> whole = {
        {"   2001.00", "      2001"}, {"   2002.00", "      2002"}, {"   2003.00", "      2003"}, {"   2004.00", "      2004"}};
    const std::vector<std::string> numbers = {"   2001.00", "   2002.00", "   2003.00", "   2004.00"};
    const Case cases[] = {
        {"whole numbers", whole, false, numbers},
        {"F10.2 numbers", {}, false, numbers},
        {"texts, every line number 0",
         {{"   2001.00", "     L2001"}, {"   2002.00", "     L2002"}, {"   2003.00", "     L2003"}, {"   2004.00", "     L2004"}},
         false,
         {"     L2001", "     L2002", "     L2003", "     L2004"}},
        {"whole numbers, names kept", whole, true, {"      2001", "      2002", "      2003", "      2004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainTest::MainFixture f;
        const fs::path receivers = f.demo / "SPS" / "Demo.r01";
        RenameLines(receivers, c.names);
        if (c.keepNames) {
            std::string prj = TestSupport::ReadFileBytes(f.prj);
            const std::string off = "Keep linename=0";
            ASSERT_NE(prj.find(off), std::string::npos);
            prj.replace(prj.find(off), off.size(), "Keep linename=1");
            TestSupport::WriteFileBytes(f.prj, prj);
        }
        QCForm = new TQC();
        f.main->WireOtherForms();
        f.StartDemo();
        ConfigureFailCodes(f);
        f.main->QCBtn->click();
        ASSERT_TRUE(QCForm->isVisible());

        std::map<std::string, int> expected;
        const std::map<std::string, int> source = LineCounts(receivers, 'R');
        ASSERT_EQ(source.size(), 4u);
        auto count = source.begin();
        for (const std::string& line : c.copyLines) expected[line] = (count++)->second;
        const fs::path copy = f.demo / "FailCodes" / "Demo.fail_codes.r01";
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            QCForm->RunAllBtn->click();
            EXPECT_EQ(QCForm->lines.size(), 4u);
            EXPECT_EQ(Records(copy, 'R').size(), Records(receivers, 'R').size());
            EXPECT_EQ(LineCounts(copy, 'R'), expected);
        }
        delete QCForm;
        QCForm = nullptr;
    }
}

}  // namespace
