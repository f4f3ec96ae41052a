/*
 * Drives the PDF report writers from page flow to finished file. Flow tests work on a TestWriter,
 * whose writing position can be set, and compare room and page counts in line heights. Tests on
 * the saved file go through CreateReportWriter, with the own or the Qt engine as parameter, and
 * read the result back with poppler and qpdf programs. Two more hand raw PDF bytes to
 * WritePdfWithExtras, the step that adds outlines, links and document information. A document is
 * begun before text is written and saved before it is read, and its files live in a temporary
 * folder of the test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "reports/PdfReportWriter.h"
#include "reports/PdfDocumentExtras.h"
#include "reports/ReportWriterFactory.h"
#include "support/TestSupport.h"

using namespace App;

namespace {

// Tests that read a saved file back ask this first and skip when one of the three programs is
// missing. Where the question comes after SaveDocument, the flow and save checks above it still
// count on a machine without the tools.
bool HavePdfTools() {
    return TestSupport::HaveCommand("pdftotext") && TestSupport::HaveCommand("pdfinfo") && TestSupport::HaveCommand("qpdf");
}


// The same number as first (-f) and last (-l) page limits the output to that one page, counted
// from 1, and the closing dash sends it to standard output. A text found here is thus known to
// stand on that page and not just somewhere in the file.
std::string PageText(const std::string& pdf, int page) {
    return TestSupport::CommandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
}

// Lets a test put the writing position where the case needs it.
class TestWriter : public PdfReportWriter {
public:
    using PdfReportWriter::PdfReportWriter;
    // Both inherited values must move together: with the page's starting room one inch above the
    // room left, the page does not pass for an empty one. NewPage(0) and SectionBreak do nothing
    // on an empty page, so setting space_left alone could make a break fail to happen.
    void SetSpaceLeft(double inches) {
        space_left = inches;
        page_start_space = inches + 1;  // the page holds something
    }
};

}  // namespace

// Works on a writer that is never begun or saved, so the styles and page sizes must be usable
// before BeginDocument, and the file name is never written to.
TEST(ReportWriter, StylesAndDefaults) {
    auto writer = CreateReportWriter("unused.pdf");
    const Style heading = writer->GetStyle("Heading1");
    EXPECT_EQ(heading, (Style{"Arial", 12, true, false, 0xFF0000, 1}));
    EXPECT_EQ(writer->GetStyle("NormalFixedSmallBold"), (Style{"Consolas", 8, true, false, 0, 0}));
    EXPECT_EQ(writer->CurrentStyle(), "");
    EXPECT_TRUE(writer->HasStyle("")) << "selecting the empty current style added it";
    EXPECT_EQ(writer->GetStyle(""), DefaultStyle());
    // Asked before the GetStyle call below, so that a lookup which added the missing name could
    // not change the answer. A name without a style still gives a usable one: Arial 10 with the
    // other values at zero.
    EXPECT_FALSE(writer->HasStyle("InfoLabel"));
    EXPECT_EQ(writer->GetStyle("InfoLabel"), (Style{"Arial", 10, false, false, 0, 0}));
    // Setting a name that exists replaces each of its six values; nothing of the old heading may
    // show through.
    writer->SetStyle("Heading1", "Courier New", 9, false, true, 0x00FF00, 3);
    EXPECT_EQ(writer->GetStyle("Heading1"), (Style{"Courier New", 9, false, true, 0x00FF00, 3}));
    EXPECT_TRUE(writer->HasHeaderImage());

    // All three codes must give A4, 210 by 297 mm: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69
    // inches. Codes such as 99 and -1 therefore end in a usable page size and not in an error or a
    // zero width.
    for (int code : {4, 99, -1}) {
        writer->SetPaperSize(code);
        EXPECT_NEAR(writer->GetPageWidth(), 8.27, 0.01) << code;
        EXPECT_NEAR(writer->GetPageHeight(), 11.69, 0.01) << code;
    }
    // A3 is 297 by 420 mm, and landscape makes the long side the width: 420 / 25.4 = 16.54 inches.
    // Orientation is set after the size and has to act on the size already chosen.
    writer->SetPaperSize(3);
    writer->SetOrientation(1);
    EXPECT_NEAR(writer->GetPageWidth(), 16.54, 0.01) << "A3 landscape";
}

// The steps share one document and build on each other, so their order matters: the page count
// goes from 1 to 2 by a section break, to 3 by a paragraph without room, and to 5 by two forced
// pages. Distances are multiples of the measured line height, which keeps the test free of font
// metrics.
TEST(ReportWriter, FlowLinesAndPages) {
    TestSupport::TempDir dir;
    TestWriter writer(dir.File("flow.pdf"));
    ASSERT_TRUE(writer.BeginDocument());
    const double h = writer.LineHeight();
    // Further down 0.05 inch is added to four lines as a small surplus. Were a line no higher than
    // that, the surplus would make a fifth line and the case would test something else.
    ASSERT_GT(h, 0.05);

    // The room of an untouched page, against which the later checks measure a fresh page.
    const double body = writer.SpaceLeft();
    writer.NewPage(0);
    EXPECT_EQ(writer.PageCount(), 1) << "an empty page gets no successor for mode 0";
    writer.WriteParagraphs({});
    EXPECT_EQ(writer.SpaceLeft(), body) << "an empty list writes nothing";
    // WriteText leaves its line open, so two calls take no height at all; the one NewLine that
    // follows takes exactly one line for both.
    writer.WriteText("a");
    writer.WriteText("b");
    EXPECT_EQ(writer.SpaceLeft(), body) << "text stays on the open line";
    writer.NewLine();
    EXPECT_NEAR(writer.SpaceLeft(), body - h, 1e-9);

    // Part of a line does not count: 2.9 lines of room give 2, not 3.
    writer.SetSpaceLeft(2.9 * h);
    EXPECT_EQ(writer.GetLinesLeft(), 2);

    // Exactly four lines is the edge at which SectionBreak still changes the page. The new page
    // then has its full room, so the break does not add line feeds on top, and a second call there
    // changes nothing.
    writer.SetSpaceLeft(4 * h);
    writer.SectionBreak();
    EXPECT_EQ(writer.PageCount(), 2) << "four lines left break the page";
    EXPECT_EQ(writer.SpaceLeft(), body);
    writer.SectionBreak();
    EXPECT_EQ(writer.PageCount(), 2) << "nothing at the top of an empty page";

    // Just above the edge the page stays and three lines are fed: 4h + 0.05 - 3h = h + 0.05.
    writer.SetSpaceLeft(4 * h + 0.05);
    writer.SectionBreak();
    EXPECT_EQ(writer.PageCount(), 2);
    EXPECT_NEAR(writer.SpaceLeft(), h + 0.05, 1e-9) << "three line feeds";

    // Room for exactly one line is not enough to begin a paragraph. It moves to page 3 and takes
    // its single line there, leaving body - h.
    writer.SetSpaceLeft(h);
    writer.WriteParagraph("starts on a new page");
    EXPECT_EQ(writer.PageCount(), 3);
    EXPECT_NEAR(writer.SpaceLeft(), body - h, 1e-9);

    // The first call leaves page 3, which holds text, for page 4; the second leaves page 4
    // although it is empty, which mode 0 would refuse.
    writer.NewPage(1);
    writer.NewPage(1);
    EXPECT_EQ(writer.PageCount(), 5) << "mode 1 always adds a page";
    EXPECT_TRUE(writer.SaveDocument()) << writer.LastError();
}

// NewLine and a one-line paragraph must move the position alike, over a page end too, or text
// after blank lines would land elsewhere than the same text after written ones. The third document
// has an empty first page and gives the text that headers and footers alone produce.
TEST(ReportWriter, BlankLinesTakeTheRoomOfWrittenOnes) {
    TestSupport::TempDir dir;
    TestWriter blank(dir.File("blank.pdf")), written(dir.File("written.pdf")), furniture(dir.File("furniture.pdf"));
    ASSERT_TRUE(blank.BeginDocument());
    ASSERT_TRUE(written.BeginDocument());
    ASSERT_TRUE(furniture.BeginDocument());
    furniture.NewPage(1);
    const double h = blank.LineHeight();
    // At most three lines fit into 3.5, so the eight turns of the loop must cross the page end,
    // and the half line shows whether both writers treat a remainder that is too small in the same
    // way.
    blank.SetSpaceLeft(3.5 * h);
    written.SetSpaceLeft(3.5 * h);
    // Past the page's end and on, line by line.
    for (int i = 0; i < 8; ++i) {
        blank.NewLine();
        written.WriteParagraph("x");
        EXPECT_EQ(blank.PageCount(), written.PageCount()) << "line " << i;
        EXPECT_DOUBLE_EQ(blank.SpaceLeft(), written.SpaceLeft()) << "line " << i;
    }
    EXPECT_EQ(blank.PageCount(), 2);
    blank.WriteParagraph("after");
    ASSERT_TRUE(blank.SaveDocument()) << blank.LastError();
    ASSERT_TRUE(written.SaveDocument()) << written.LastError();
    furniture.WriteParagraph("after");
    ASSERT_TRUE(furniture.SaveDocument()) << furniture.LastError();
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler tools";
    // Nothing but the pages' furniture and the last line; the clock in the footer aside.
    const auto text = [&](const std::string& name) {
        // Deleting spaces, digits, colons, hyphens, line ends and form feeds turns "Page 2" into
        // "Page" and drops a clock time, so two documents saved at different moments compare equal
        // if their words do.
        return TestSupport::CommandOutput("pdftotext '" + dir.File(name) + "' - | tr -d ' 0-9:\\n\\f-'");
    };
    EXPECT_EQ(text("blank.pdf"), text("furniture.pdf"));
    // Keeps the comparison above from passing on two empty outputs, as when the text could not be
    // extracted.
    EXPECT_NE(text("blank.pdf").find("after"), std::string::npos);
}

TEST(ReportWriter, LongParagraphsContinueOnTheNextPage) {
    TestSupport::TempDir dir;
    TestWriter writer(dir.File("long.pdf"));
    ASSERT_TRUE(writer.BeginDocument());
    const double h = writer.LineHeight();
    // The paragraph begins with room for two lines at most and has 200 words, so it must be split.
    // It ends on page 2, which also shows that it was not moved or broken more often than needed.
    writer.SetSpaceLeft(2.5 * h);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "word" + std::to_string(i) + " ";
    writer.WriteParagraph(text);
    EXPECT_EQ(writer.PageCount(), 2);
    EXPECT_GE(writer.SpaceLeft(), 0.0) << "never below the body";
    EXPECT_TRUE(writer.SaveDocument());
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler tools";
    const std::string all = TestSupport::CommandOutput("pdftotext '" + dir.File("long.pdf") + "' -");
    // "word0" can match the first word alone, since "word10" and the like have another digit after
    // "word", and "word199" is the last. Finding both shows that neither end was lost at the page
    // break.
    EXPECT_NE(all.find("word0"), std::string::npos);
    EXPECT_NE(all.find("word199"), std::string::npos) << "nothing of the paragraph is cut off";
}

// The program's own PDF writer and Qt's, which draws what the own one cannot.
class BothWriters : public ::testing::TestWithParam<PdfWriting> {};

// Builds twelve pages with each engine and then checks the file in turn: document information,
// validity, number of update sections, page furniture, margin, outline tree and link. Information
// and outlines are asked for before BeginDocument, the header text after it.
TEST_P(BothWriters, PdfPagesFurnitureOutlinesAndLinks) {
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler or qpdf tools";
    TestSupport::TempDir dir;
    const std::string file = dir.File("report.pdf");
    auto writer = CreateReportWriter(file, GetParam());
    writer->SetDocumentInfo("QC engineer", "sps, qc", "Line report", "Survey QC (Línea 5°) Ω");
    writer->EnableOutlines();
    ASSERT_TRUE(writer->BeginDocument());
    // Set after the document began: reaches page 1 through the first page-break request.
    writer->SetHeaderCentre("HeaderLarge", "Survey Alpha");
    // Page 1 is still empty, so mode 0 adds no page, and the loop below ends at exactly 12.
    writer->NewPage(0);
    writer->AddOutline("ignored: no top entry yet", 2);
    writer->AddOutline("Line 1001", 1);
    writer->SelectStyle("Normal");
    writer->WriteParagraph("First line text");
    writer->AddOutline("Attributes", 2);
    // Parentheses and the backslash have a meaning of their own inside a PDF string, so an address
    // holding them comes back intact only if the writer escapes them. The outline title of page 3
    // does the same for titles, with characters beyond Latin-1 added.
    writer->WriteLink("See ", "the manual", " for more.", "https://example.com/manual(1)\\x");
    writer->NewLine();
    for (int page = 2; page <= 12; ++page) {
        writer->NewPage(1);
        writer->AddOutline(page == 3 ? "Line 1003 (Ω °) \\" : "Line " + std::to_string(1000 + page), 1);
        writer->WriteParagraph("Body of page " + std::to_string(page));
    }
    ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();

    const std::string info = TestSupport::CommandOutput("pdfinfo '" + file + "'");
    ASSERT_NE(info.find("Pages:"), std::string::npos);
    // The offset 6 is the length of "Pages:", and atoi skips the blanks that follow it.
    EXPECT_EQ(std::atoi(info.c_str() + info.find("Pages:") + 6), 12);
    EXPECT_NE(info.find("Survey QC (Línea 5°) Ω"), std::string::npos) << "the title: " << info;
    EXPECT_NE(info.find("QC engineer"), std::string::npos) << "the author: " << info;
    EXPECT_NE(info.find("Line report"), std::string::npos) << "the subject: " << info;
    EXPECT_NE(info.find("Producer:"), std::string::npos) << "what the PDF engine wrote stays: " << info;
    EXPECT_EQ(TestSupport::RunCommand("qpdf --check '" + file + "' >/dev/null 2>&1").exitCode, 0)
        << TestSupport::CommandOutput("qpdf --check '" + file + "' 2>&1");
    // Qt's file gets the extras as an update appended to it, its pages not written again; the own
    // writer writes them with the pages.
    const std::string bytes = TestSupport::ReadFileBytes(file);
    // Each cross-reference section of a PDF ends with one startxref, and an appended update brings
    // another. Counting them tells a file written in one go (1) from one with an update behind it
    // (2).
    std::size_t sections = 0;
    for (std::size_t at = bytes.find("startxref"); at != std::string::npos; at = bytes.find("startxref", at + 1)) ++sections;
    EXPECT_EQ(sections, GetParam() == PdfWriting::Qt ? 2u : 1u);
    for (int page = 1; page <= 12; ++page)
        EXPECT_NE(PageText(file, page).find("Page " + std::to_string(page)), std::string::npos) << page;
    EXPECT_NE(PageText(file, 1).find("Survey Alpha"), std::string::npos);
    EXPECT_NE(PageText(file, 1).find("Nolt Limited"), std::string::npos) << "the footer";

    // Page numbers from 10 on stay inside the right margin (72 points per inch).
    const std::string boxes = TestSupport::CommandOutput("pdftotext -bbox -f 12 -l 12 '" + file + "' -");
    // The -bbox output puts each word between tags with its box as attributes, so ">12<" is a word
    // that is 12 and nothing more. Searching backwards from it for xMax finds the right edge of
    // that same word.
    const std::size_t word = boxes.find(">12<");
    ASSERT_NE(word, std::string::npos) << boxes;
    const std::size_t xMax = boxes.rfind("xMax=\"", word);
    ASSERT_NE(xMax, std::string::npos);
    // The right margin lies at (8.2677 - 1.0) * 72 = 523.3 points, and one point is allowed for
    // rounding.
    EXPECT_LE(std::atof(boxes.c_str() + xMax + 6), (8.2677 - 1.0) * 72 + 1.0);

    // The outline tree as "title[kid,kid]" entries, read back by qpdf.
    const std::string tree = TestSupport::CommandOutput(
        "qpdf --json --json-key=outlines '" + file + "' | python3 -c \"import json,sys; "
        "print(';'.join(o['title'] + '[' + ','.join(k['title'] for k in o['kids']) + ']' "
        "for o in json.load(sys.stdin)['outlines']))\"");
    EXPECT_EQ(tree.substr(0, tree.find(";Line 1003")), "Line 1001[Attributes];Line 1002[]");
    EXPECT_NE(tree.find(";Line 1003 (Ω °) \\[];"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Line 1012[]"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("ignored"), std::string::npos) << "a level 2 entry before any level 1 is dropped";

    // Objects are unpacked and uncompressed here, as a plain text search would miss names held in
    // compressed streams.
    const std::string objects = TestSupport::CommandOutput("qpdf --qdf --object-streams=disable '" + file + "' -");
    EXPECT_NE(objects.find("/Subtype /Link"), std::string::npos);
    const std::string urls = TestSupport::CommandOutput("pdfinfo -url '" + file + "'");
    EXPECT_NE(urls.find("https://example.com/manual(1)\\x"), std::string::npos) << urls;
    // The second search starts behind the first "manual", which is inside the first address found,
    // so another hit would mean that the one link was written twice.
    EXPECT_EQ(urls.find("https://example.com/manual(1)\\x", urls.find("manual") + 1), std::string::npos) << urls;
    EXPECT_NE(objects.find("/PageMode /UseOutlines"), std::string::npos);
    EXPECT_NE(objects.find("/FitWindow true"), std::string::npos);
}

// Characters outside the report fonts' cut print all the same, in the full font it was cut from.
TEST_P(BothWriters, TextOutsideTheReportFontsPrintsInTheFullFont) {
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler tools";
    TestSupport::TempDir dir;
    const std::string file = dir.File("greek.pdf");
    auto writer = CreateReportWriter(file, GetParam());
    ASSERT_TRUE(writer->BeginDocument());
    writer->SelectStyle("Normal");
    // Letters from the cut font and Greek letters with an arrow share one line. It must read back
    // as one unbroken string, so the change of font may neither reorder nor split the text.
    writer->WriteParagraph("Depth 4.5° ± 0.1 – Ωμέγα → Line 5001");
    writer->SelectStyle("NormalFixed");
    writer->WriteParagraph("Fixed Ωμέγα");
    ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();
    const std::string text = TestSupport::CommandOutput("pdftotext '" + file + "' -");
    EXPECT_NE(text.find("Depth 4.5° ± 0.1 – Ωμέγα → Line 5001"), std::string::npos) << text;
    EXPECT_NE(text.find("Fixed Ωμέγα"), std::string::npos) << text;
    const std::string fonts = TestSupport::CommandOutput("pdffonts '" + file + "'");
    EXPECT_NE(fonts.find("VelmorReportSans-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << "the Greek letters and the arrow: " << fonts;
    // The fixed-width style has to fall back to the fixed-width full font, or its columns would no
    // longer line up.
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
}

// A style defined again in the middle of a document draws in its new font from then on, and the
// same text in each: the first word in the old size, the second in twice that, the third in the
// first's again; and the header of the page ended after its style changed.
TEST_P(BothWriters, AStyleDefinedAgainDrawsInItsNewFont) {
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler tools";
    TestSupport::TempDir dir;
    const std::string file = dir.File("styles.pdf");
    auto writer = CreateReportWriter(file, GetParam());
    writer->SetStyle("Body", "Arial", 10, false, false, 0, 0);
    writer->SetStyle("Head", "Arial", 10, false, false, 0, 0);
    ASSERT_TRUE(writer->BeginDocument());
    writer->SetHeaderCentre("Head", "Heading");
    writer->NewPage(0);
    // Measured while Body has size 10. The loop ends at size 10 again, so the height asked for
    // afterwards must be this one and not one kept from size 20.
    const double small = writer->StyleLineHeight("Body");
    for (const int size : {10, 20, 10}) {
        writer->SetStyle("Body", "Arial", size, false, false, 0, 0);
        writer->SelectStyle("Body");
        writer->WriteParagraph("Sample");
    }
    EXPECT_NEAR(writer->StyleLineHeight("Body"), small, 1e-9);
    // A page's header is drawn as the page ends.
    writer->NewPage(1);
    // Page 1 was ended at size 10 by the NewPage above. Page 2 ends only on saving, so its header
    // takes size 20 although the page had begun before the change.
    writer->SetStyle("Head", "Arial", 20, false, false, 0, 0);
    writer->WriteParagraph("Sample");
    ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();

    // Collects the box heights of the words on a page that equal the text exactly, in the order
    // found. The box height grows with the font size, so ratios between the heights show the size
    // drawn without knowing the font's metrics.
    const auto heights = [&](int page, const std::string& text) {
        std::vector<double> found;
        for (const TestSupport::PdfWord& word : TestSupport::PdfWords(file, page).words)
            if (word.text == text) found.push_back(word.yMax - word.yMin);
        return found;
    };
    const std::vector<double> samples = heights(1, "Sample");
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_NEAR(samples[1], 2 * samples[0], 0.1 * samples[0]);
    EXPECT_NEAR(samples[2], samples[0], 0.01 * samples[0]);
    const std::vector<double> first = heights(1, "Heading"), second = heights(2, "Heading");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0], 2 * first[0], 0.1 * first[0]);
}

// Runs each BothWriters test once per engine, so a feature added to one of them has to hold for
// the other.
INSTANTIATE_TEST_SUITE_P(OwnAndQts, BothWriters, ::testing::Values(PdfWriting::Own, PdfWriting::Qt));

TEST(ReportWriter, SavingToAnUnwritablePathFails) {
    TestSupport::TempDir dir;
    // A plain file stands where the path needs a folder, so the save fails for every user, while a
    // folder without write permission would not stop an administrator. BeginDocument still
    // succeeds; the failure shows on saving.
    TestSupport::WriteFileBytes(dir.Path() / "file", "x");
    const std::string target = (dir.Path() / "file" / "report.pdf").string();
    auto writer = CreateReportWriter(target);
    ASSERT_TRUE(writer->BeginDocument());
    writer->WriteParagraph("text");
    EXPECT_FALSE(writer->SaveDocument());
    EXPECT_NE(writer->LastError().find(target), std::string::npos) << writer->LastError();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(CreateReportWriter(dir.File("never.pdf"))->SaveDocument()) << "never begun";
}

// A report save killed half-way leaves its temporary file under the name every atomic write of the
// program uses, and the next save of that report clears it away.
TEST(ReportWriter, TheNextSaveClearsAKilledOne) {
    TestSupport::TempDir dir;
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
        return names;
    };
    const std::string first = dir.File("first.pdf");
    auto writer = CreateReportWriter(first);
    ASSERT_TRUE(writer->BeginDocument());
    writer->WriteParagraph(std::string(2000, 'x'));
    ASSERT_TRUE(writer->SaveDocument()) << writer->LastError();
    const std::string bytes = TestSupport::ReadFileBytes(first);
    // Leaves the folder empty, so that whatever entries() finds after the killed save comes from
    // that save.
    std::filesystem::remove(first);

    const std::string report = dir.File("report.pdf");
    const auto save = [&] {
        std::string error;
        return WritePdfWithExtras(QByteArray::fromStdString(bytes), {}, report, error);
    };
    ASSERT_TRUE(TestSupport::KilledMidWrite([&] { save(); }, 512));
    const std::set<std::string> left = entries();
    // One entry with a temporary name means that report.pdf itself never appeared half-written.
    // The complete save below must then leave report.pdf alone in the folder.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->starts_with(".report.pdf.") && left.begin()->ends_with(".tmp")) << *left.begin();
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(), std::set<std::string>{"report.pdf"});
    EXPECT_EQ(TestSupport::ReadFileBytes(report).substr(0, 5), "%PDF-");
}

// The extras reach the file whatever form it came in: as the PDF engine draws it (appended as an
// update), and, through the full rewrite, one that has an update already or keeps its objects in
// object streams.
TEST(ReportWriter, ExtrasReachEveryFormOfPdf) {
    if (!HavePdfTools()) GTEST_SKIP() << "no poppler or qpdf tools";
    TestSupport::TempDir dir;
    QByteArray drawn;
    {
        // The painter, the writer and the buffer end with this block, in reverse order of their
        // creation. The PDF is completed on the way, so the bytes in drawn may be used only after
        // it.
        QBuffer buffer(&drawn);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        QPainter painter(&pdf);
        painter.drawText(100, 100, "first page");
        pdf.newPage();
        painter.drawText(100, 100, "second page");
    }
    PdfExtras extras;
    // The second value of an outline entry is the index of its parent, with -1 for a top entry:
    // Attributes names entry 0 and reads back as "Line (1)[Attributes]". A link's page counts from
    // 0, so the 1 below is the second page.
    extras.outlines = {{"Line (1)", -1, 0, 1.0}, {"Attributes", 0, 0, 2.0}, {"Line 2", -1, 1, 0.0}};
    extras.links = {{1, 1.0, 1.0, 2.0, 1.2, "https://example.com/x"}};
    extras.useOutlines = true;
    extras.info["Title"] = "Survey Ω";
    std::string error;
    const std::string once = dir.File("once.pdf");
    // The result serves twice more: as the case that has an update already, and as the source from
    // which qpdf makes the file with object streams.
    ASSERT_TRUE(WritePdfWithExtras(drawn, extras, once, error)) << error;
    const std::string updated = TestSupport::ReadFileBytes(once);
    const std::string streams = dir.File("streams.pdf");
    ASSERT_EQ(TestSupport::RunCommand("qpdf --object-streams=generate '" + once + "' '" + streams + "'").exitCode, 0);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"drawn", drawn},
                 {"updated once", QByteArray::fromStdString(updated)},
                 {"object streams", QByteArray::fromStdString(TestSupport::ReadFileBytes(streams))}};
    for (const auto& c : cases) {
        const std::string file = dir.File("out.pdf");
        ASSERT_TRUE(WritePdfWithExtras(c.bytes, extras, file, error)) << c.name << ": " << error;
        EXPECT_EQ(TestSupport::RunCommand("qpdf --check '" + file + "' >/dev/null 2>&1").exitCode, 0) << c.name;
        const std::string tree = TestSupport::CommandOutput(
            "qpdf --json --json-key=outlines '" + file + "' | python3 -c \"import json,sys; "
            "print(';'.join(o['title'] + '[' + ','.join(k['title'] for k in o['kids']) + ']' "
            "for o in json.load(sys.stdin)['outlines']))\"");
        // Two of the inputs hold these outlines before the call. The exact match shows that the
        // new ones replace them, since adding would list each title twice.
        EXPECT_EQ(tree, "Line (1)[Attributes];Line 2[]\n") << c.name;
        EXPECT_NE(TestSupport::CommandOutput("pdfinfo '" + file + "'").find("Survey Ω"), std::string::npos) << c.name;
        // "page type URL" rows: the link is on the second page.
        const std::string urls = TestSupport::CommandOutput("pdfinfo -url '" + file + "'");
        const std::size_t url = urls.find("https://example.com/x");
        ASSERT_NE(url, std::string::npos) << c.name << urls;
        // Steps back to the start of the row that holds the address, where the page number stands.
        EXPECT_EQ(std::atoi(urls.c_str() + urls.rfind('\n', url) + 1), 2) << c.name << urls;
        EXPECT_NE(TestSupport::CommandOutput("pdftotext '" + file + "' -").find("second page"), std::string::npos) << c.name;
    }
}
