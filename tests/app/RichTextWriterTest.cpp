// The rich-text writer's documents, read by a reader that is not ours: unrtf (Debian's unrtf).
#include "app/RichTextWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool HaveUnrtf() { return TestSupport::HaveCommand("unrtf"); }

// What unrtf makes of the document: HTML, or plain text.
std::string Unrtf(const std::string& document, const char* format) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("doc.rtf"), document);
    return TestSupport::CommandOutput(std::string("unrtf ") + format + " '" + dir.File("doc.rtf") + "' 2>&1");
}

// Each piece is found after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "'" << piece << "' after position " << at << " in:\n" << text;
        at = found + piece.size();
    }
}

TEST(RichTextWriter, AReportsStylesReadBackByUnrtf) {
    if (!HaveUnrtf()) GTEST_SKIP() << "unrtf is not installed (tools/install-deps.sh installs it)";
    Utils::RichTextWriter rtf;
    rtf.SetFont("Arial");
    rtf.SetSize(16);
    rtf.SetBold(true);
    rtf.SetColour(0xFF0000);  // blue, as Windows colour values go
    rtf.Write("QC Report {Line} 5001\n");
    rtf.SetBold(false);
    rtf.SetColour(0);
    rtf.SetSize(10);
    rtf.SetTabStops({1.5, 3.0});
    rtf.Write("Item\tSeries\tResult\n");
    rtf.SetFont("Consolas", true);
    rtf.SetItalic(true);
    rtf.Write("Attributes\tPoint Depth\tFail caf\xC3\xA9 \xE2\x82\xAC 5\\6\n");
    rtf.EndParagraph();
    rtf.SetItalic(false);
    rtf.Write("last line");
    const std::string document = rtf.Document();

    const std::string html = Unrtf(document, "--html");
    EXPECT_EQ(html.find("rror"), std::string::npos) << html;
    ExpectInOrder(html, {"<body>", "face=\"Arial\"", "16pt", "<b>", "color=\"#0000ff\"", "QC Report {Line} 5001",
                         "</b>", "Item", "Series", "Result", "face=\"Consolas\"", "<i>", "Attributes",
                         "Point Depth", "Fail caf&eacute; &euro; 5\\6", "</i>", "last line"});
    const std::string text = Unrtf(document, "--text");
    ExpectInOrder(text, {"QC Report {Line} 5001", "Item", "Result", "Attributes", "Point Depth", "last line"});
    // Every paragraph after the tab stops were set carries them, in twips.
    std::size_t paragraphs = 0;
    for (std::size_t at = document.find("\\pard"); at != std::string::npos; at = document.find("\\pard", at + 1))
        ++paragraphs;
    std::size_t withStops = 0;
    for (std::size_t at = document.find("\\tx2160\\tx4320"); at != std::string::npos;
         at = document.find("\\tx2160\\tx4320", at + 1))
        ++withStops;
    EXPECT_EQ(paragraphs, 5u);
    EXPECT_EQ(withStops, 4u);
}

// The text unrtf reads from a document, after its header line; unrtf writes a tab as blanks to the
// next eighth column and a line break, which is read back as the tab.
std::string TextOf(const std::string& document) {
    const std::string text = Unrtf(document, "--text");
    const std::string rule = "-----------------\n";
    const std::size_t body = text.find(rule);
    std::string read = body == std::string::npos ? text : text.substr(body + rule.size());
    for (std::size_t at = read.find(" \n"); at != std::string::npos; at = read.find(" \n", at)) {
        std::size_t start = at;
        while (start > 0 && read[start - 1] == ' ') --start;
        read.replace(start, at + 2 - start, "\t");
        at = start + 1;
    }
    return read;
}

TEST(RichTextWriter, TextInTheParagraphsOwnFormatReadsBackWhole) {
    if (!HaveUnrtf()) GTEST_SKIP() << "unrtf is not installed (tools/install-deps.sh installs it)";
    struct Case {
        std::vector<double> tabStops;
        std::string text;
        std::string readBack;
    };
    // 12 points in the first font is what a paragraph starts in, so no format word comes between.
    const std::vector<Case> cases = {
        {{}, "abc def", "abc def"},
        {{}, "12345\tx", "12345\tx"},
        {{}, "first\n lead", "first\n lead"},
        {{1.0}, "12345 after a stop", "12345 after a stop"},
        {{1.0, 2.0}, "word\tnext", "word\tnext"},
    };
    for (const Case& c : cases) {
        Utils::RichTextWriter rtf;
        rtf.SetSize(12);
        rtf.SetTabStops(c.tabStops);
        rtf.Write(c.text);
        EXPECT_EQ(TextOf(rtf.Document()), c.readBack) << "'" << c.text << "'";
    }
}

TEST(RichTextWriter, AFontNameOutsideAsciiIsEscapedInTheTable) {
    if (!HaveUnrtf()) GTEST_SKIP() << "unrtf is not installed (tools/install-deps.sh installs it)";
    Utils::RichTextWriter rtf;
    rtf.SetFont("Caf\xC3\xA9 {Mono};");
    rtf.Write("first\n");
    rtf.SetFont("Caf\xC3\xA9 {Mono};");
    rtf.Write("second");
    const std::string document = rtf.Document();
    EXPECT_TRUE(std::all_of(document.begin(), document.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << document;
    EXPECT_NE(document.find("{\\f1\\fswiss\\fprq2 Caf\\u233? Mono;}"), std::string::npos) << document;
    EXPECT_EQ(document.find("\\f2"), std::string::npos) << "one name, one entry";
    EXPECT_EQ(TextOf(document), "first\nsecond");
}

}  // namespace
