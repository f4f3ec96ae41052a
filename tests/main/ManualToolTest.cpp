// The tool that lays out the Help documents: a PDF it could not write fails the build, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

// The code of -1 stays when no exit status could be read, so a run that never got going counts
// neither as success nor, its output being empty, as a failure that named its file.
struct ToolRun {
    int code = -1;
    std::string output;
};

ToolRun MakeManual(const std::string& guide, const std::string& pdf) {
    const std::string tool = std::string(VELMOR_BINARY_DIR) + "/velmor-make-manual";
    // Only text comes back from the command, so the shell appends the exit status as a last "rc="
    // line, and 2>&1 brings the error messages into the same text. The offscreen platform lets Qt
    // run without a display.
    const std::string out = TestSupport::CommandOutput("ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen '" + tool + "' '" +
                                                       guide + "' '" + pdf + "' 2>&1; echo \"rc=$?\"");
    // The last "rc=" is the shell's own, even if the tool printed one before it. Output of "cannot
    // write x", a newline and "rc=1" gives code 1 and leaves the message as output.
    const std::size_t at = out.rfind("rc=");
    if (at == std::string::npos) return {};
    return {std::stoi(out.substr(at + 3)), out.substr(0, at)};
}

TEST(ManualTool, WritesThePdfWholeOrFailsNamingTheFile) {
    TestSupport::TempDir dir;
    const std::string guide = dir.File("guide.md");
    TestSupport::WriteFileBytes(guide, "# Test Guide\n\nSome text.\n");
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");

    const ToolRun good = MakeManual(guide, dir.File("guide.pdf"));
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.Path() / "guide.pdf").substr(0, 5), "%PDF-");

    struct Case {
        const char* what;
        std::string guide, pdf, named;
    };
    const std::vector<Case> cases = {
        {"a folder that is not there", guide, dir.File("missing/guide.pdf"), dir.File("missing/guide.pdf")},
        {"below a regular file", guide, dir.File("plain/guide.pdf"), dir.File("plain/guide.pdf")},
        {"a folder in the PDF's place", guide, dir.Path().string(), dir.Path().string()},
        {"no guide", dir.File("none.md"), dir.File("none.pdf"), dir.File("none.md")},
    };
    for (const Case& c : cases) {
        const ToolRun r = MakeManual(c.guide, c.pdf);
        EXPECT_NE(r.code, 0) << c.what;
        EXPECT_NE(r.output.find(c.named), std::string::npos) << c.what << ": " << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.pdf")));
}

}  // namespace
