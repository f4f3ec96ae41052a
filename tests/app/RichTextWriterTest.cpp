// The rich-text writer's documents, read by a reader that is not ours: unrtf (Debian's unrtf).
#include "app/RichTextWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool HaveUnrtf() { return std::system("command -v unrtf > /dev/null 2>&1") == 0; }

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

}  // namespace
