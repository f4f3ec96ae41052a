// The program's own PDF writer against Qt's: a QC report drawn through both shows the same pages, the
// same words in the same places and the same extras; the glyphs' edges alone may differ, since Qt's
// engine embeds its own re-encoding of each glyph's outline and the own writer the font's. What the
// own writer cannot draw it refuses, and the report is drawn again through Qt's. Its font subsets
// are fonts with the glyphs asked for.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "gui/canvas/Canvas.h"
#include "reports/PdfFontPrograms.h"
#include "reports/QCReportFixture.h"
#include "reports/QCReportManager.h"
#include "reports/ReportFonts.h"
#include "reports/ReportWriterFactory.h"
#include "support/TestSupport.h"

using namespace QCReportFixture;
namespace fs = std::filesystem;

namespace {

bool HavePopplerAndQpdf() {
    return TestSupport::HaveCommand("pdftoppm") && TestSupport::HaveCommand("pdftotext") && TestSupport::HaveCommand("qpdf");
}

struct GrayPage {
    int width = 0, height = 0;
    std::string pixels;
};

// The pages as pdftoppm renders them at 100 dpi in grey.
std::vector<GrayPage> Render(const std::string& pdf, const fs::path& folder) {
    fs::create_directories(folder);
    TestSupport::CommandOutput("pdftoppm -r 100 -gray '" + pdf + "' '" + (folder / "p").string() + "'");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<GrayPage> pages;
    for (const fs::path& file : files) {
        const std::string bytes = TestSupport::ReadFileBytes(file);
        GrayPage page;
        int depth = 0, used = 0;
        if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &depth, &used) != 3) continue;
        page.pixels = bytes.substr(static_cast<std::size_t>(used) + 1);
        pages.push_back(std::move(page));
    }
    return pages;
}

bool IsClock(const std::string& word) {
    static const std::regex clock(R"(\d{4}-\d\d-\d\d|\d\d:\d\d:\d\d)");
    return std::regex_match(word, clock);
}

// The pages of two files as a reader sees them: the same words at the same places (the clock in the
// footer aside) and the same pixels, except within a word's box, where a glyph's edge may be a
// little lighter or darker. Returns what differs.
std::string PageDifferences(const std::string& qt, const std::string& own, const fs::path& work) {
    const std::vector<GrayPage> a = Render(qt, work / "qt"), b = Render(own, work / "own");
    if (a.empty() || a.size() != b.size()) return "pages " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string differences;
    for (std::size_t p = 0; p < a.size(); ++p) {
        const std::string page = "page " + std::to_string(p + 1) + ": ";
        const TestSupport::PdfPageWords wa = TestSupport::PdfWords(qt, static_cast<int>(p + 1));
        const TestSupport::PdfPageWords wb = TestSupport::PdfWords(own, static_cast<int>(p + 1));
        std::vector<TestSupport::PdfWord> ka, kb;
        for (const auto& w : wa.words)
            if (!IsClock(w.text)) ka.push_back(w);
        for (const auto& w : wb.words)
            if (!IsClock(w.text)) kb.push_back(w);
        if (ka.size() != kb.size()) differences += page + "words " + std::to_string(ka.size()) + " and " + std::to_string(kb.size()) + "\n";
        for (std::size_t i = 0; i < ka.size() && i < kb.size(); ++i)
            if (ka[i].text != kb[i].text || std::abs(ka[i].xMin - kb[i].xMin) > 0.01 || std::abs(ka[i].xMax - kb[i].xMax) > 0.01 ||
                std::abs(ka[i].yMin - kb[i].yMin) > 0.01 || std::abs(ka[i].yMax - kb[i].yMax) > 0.01) {
                differences += page + "word " + ka[i].text + " against " + kb[i].text + "\n";
                break;
            }
        if (a[p].width != b[p].width || a[p].height != b[p].height || a[p].pixels.size() != b[p].pixels.size()) {
            differences += page + "sizes\n";
            continue;
        }
        // Each pixel: 0 outside the words, 1 in a word's box (a pixel more around it), 2 in the clock's.
        const int width = a[p].width, height = a[p].height;
        std::vector<unsigned char> words(a[p].pixels.size(), 0);
        const double scale = 100.0 / 72.0;
        for (const auto& w : wa.words)
            for (int y = std::max(0, static_cast<int>(w.yMin * scale) - 2); y <= std::min(height - 1, static_cast<int>(w.yMax * scale) + 2); ++y)
                for (int x = std::max(0, static_cast<int>(w.xMin * scale) - 2); x <= std::min(width - 1, static_cast<int>(w.xMax * scale) + 2); ++x)
                    words[static_cast<std::size_t>(y) * width + x] = IsClock(w.text) ? 2 : std::max<unsigned char>(1, words[static_cast<std::size_t>(y) * width + x]);
        int outside = 0, worst = 0;
        const std::string& pa = a[p].pixels;
        const std::string& pb = b[p].pixels;
        for (std::size_t at = 0; at < pa.size(); ++at) {
            if (pa[at] == pb[at]) continue;
            const int d = std::abs(static_cast<unsigned char>(pa[at]) - static_cast<unsigned char>(pb[at]));
            if (words[at] == 0) ++outside;
            else if (words[at] == 1) worst = std::max(worst, d);
        }
        if (outside > 0) differences += page + std::to_string(outside) + " pixels outside the words\n";
        if (worst > 32) differences += page + "a glyph's pixel differs by " + std::to_string(worst) + "\n";
    }
    return differences;
}

// A line whose name, digits after a tab, keeps a kerning pair the letters before it give it, with an
// attribute result with tests, a comparison result (its scatter with turned labels and
// spec circles) and a result for codes the line does not hold (a message page).
struct ReportRun : LineResults {
    ReportRun() : LineResults("1011", 40, 36, 45.0, 30.0) {}
};

}  // namespace

TEST(ReportPdfDocument, AQCReportShowsQtsPagesWordsAndExtras) {
    if (!HavePopplerAndQpdf()) GTEST_SKIP() << "poppler or qpdf missing";
    TestSupport::TempDir dir;
    ReportRun run;
    for (const int plotsPerPage : {3}) {
        std::vector<std::vector<std::string>> blocks;
        std::vector<std::string> messages;
        const std::string folder = dir.Path().string(), prefix = "P5";
        Domain::QCReportManager manager(run.results, run.line, blocks, folder, prefix, plotsPerPage, messages,
                                        {"Ørsted Demo", false, false});
        const std::string qt = dir.File("qt" + std::to_string(plotsPerPage) + ".pdf");
        const std::string own = dir.File("own" + std::to_string(plotsPerPage) + ".pdf");
        ASSERT_TRUE(manager.Draw(*App::CreateReportWriter(qt, App::PdfWriting::Qt)));
        ASSERT_TRUE(manager.Draw(*App::CreateReportWriter(own, App::PdfWriting::Own))) << messages.front();
        EXPECT_EQ(TestSupport::RunCommand("qpdf --check '" + own + "' >/dev/null 2>&1").exitCode, 0)
            << TestSupport::CommandOutput("qpdf --check '" + own + "' 2>&1");
        EXPECT_EQ(PageDifferences(qt, own, dir.Path() / ("pages" + std::to_string(plotsPerPage))), "") << plotsPerPage;
        // The same outline, links and viewer settings; the fonts embedded, as subsets.
        const auto outlines = [](const std::string& pdf) {
            // Each entry's title and page, in order, from qpdf's account of them.
            const std::string json = TestSupport::CommandOutput("qpdf --json --json-key=outlines '" + pdf + "'");
            static const std::regex entry(R"re("destpageposfrom1": (\d+),[^}]*?"title": "([^"]*)")re");
            std::string found;
            for (auto at = std::sregex_iterator(json.begin(), json.end(), entry); at != std::sregex_iterator(); ++at)
                found += (*at)[2].str() + "@" + (*at)[1].str() + ";";
            return found;
        };
        EXPECT_EQ(outlines(own), outlines(qt));
        EXPECT_NE(outlines(own).find("Comparison"), std::string::npos) << outlines(own);
        const std::string objects = TestSupport::CommandOutput("qpdf --qdf --object-streams=disable '" + own + "' -");
        for (const char* entry : {"/PageMode /UseOutlines", "/FitWindow true", "/PageLayout /SinglePage", "/FontFile2"})
            EXPECT_NE(objects.find(entry), std::string::npos) << entry;
        // The logo every page shows, once in the file.
        std::size_t pictures = 0;
        for (std::size_t at = objects.find("/Subtype /Image"); at != std::string::npos; at = objects.find("/Subtype /Image", at + 1))
            ++pictures;
        EXPECT_EQ(pictures, 1u);
        const std::string fonts = TestSupport::CommandOutput("pdffonts '" + own + "'");
        EXPECT_NE(fonts.find("+VelmorReportMono-Regular"), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every font embedded and a subset: " << fonts;
    }
}

TEST(ReportPdfDocument, WhatOnlyQtsWriterDrawsIsDrawnAgainThere) {
    struct Case {
        const char* what;
        std::function<void(QPainter&)> draw;
        // A rich text, when there is one.
        const char* html = nullptr;
    };
    const Case cases[] = {
        {"a clip", [](QPainter& p) { p.setClipRect(QRect(0, 0, 100, 100)); p.drawLine(0, 0, 200, 200); }},
        {"transparency", [](QPainter& p) { p.setOpacity(0.5); p.drawLine(0, 0, 200, 200); }},
        {"a brush that is not solid and opaque",
         [](QPainter& p) { p.fillRect(QRect(10, 10, 50, 50), QColor(255, 0, 0, 128)); }},
        {"a brush that is not solid and opaque", [](QPainter& p) {
             QLinearGradient gradient(0, 0, 100, 0);
             gradient.setColorAt(0, Qt::red);
             gradient.setColorAt(1, Qt::blue);
             p.fillRect(QRect(10, 10, 100, 50), gradient);
         }},
        // The digits are a piece of their own, in a format of their own: shaped alone they would lose
        // the kerning of their "11" that the letters before them give them.
        {"text shaped with the text around it", [](QPainter&) {}, "<b>Line:</b>1011"},
        // The report fonts have no italic face: Qt slants the upright one.
        {"is synthesised", [](QPainter& p) {
             QFont font = App::ReportFont("Arial");
             font.setItalic(true);
             p.setFont(font);
             p.drawText(QPointF(20, 200), "Slanted");
         }},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        const std::string file = dir.File("odd.pdf");
        std::vector<std::string> messages{"earlier"};
        std::vector<std::string> writers;
        const bool written = App::DrawReport(file, messages, [&](App::ReportWriter& writer) {
            if (!writer.BeginDocument()) return false;
            writer.SelectStyle("Normal");
            writer.WriteParagraph("Above the drawing");
            messages.push_back("drawn once");
            c.draw(writer.GetCanvas()->Painter());
            if (c.html) {
                writer.NewLine();
                writer.WriteHTMLText(c.html);
            }
            const bool saved = writer.SaveDocument();
            writers.push_back(writer.WantsGeneralWriter() ? "refused: " + writer.LastError() : "saved");
            // Nothing of the refused drawing was written.
            if (!saved) {
                EXPECT_FALSE(fs::exists(file)) << c.what;
            }
            return saved;
        });
        EXPECT_TRUE(written) << c.what;
        ASSERT_EQ(writers.size(), 2u) << c.what;
        EXPECT_NE(writers[0].find(c.what), std::string::npos) << writers[0];
        EXPECT_EQ(writers[1], "saved") << c.what;
        EXPECT_EQ(messages, (std::vector<std::string>{"earlier", "drawn once"})) << "the first drawing's are dropped";
        const std::string text = TestSupport::CommandOutput("pdftotext '" + file + "' -");
        EXPECT_NE(text.find("Above the drawing"), std::string::npos) << c.what << ": " << text;
    }
    // What it draws it saves at once.
    TestSupport::TempDir dir;
    std::vector<std::string> messages;
    int drawings = 0;
    EXPECT_TRUE(App::DrawReport(dir.File("plain.pdf"), messages, [&](App::ReportWriter& writer) {
        ++drawings;
        return writer.BeginDocument() && writer.SaveDocument();
    }));
    EXPECT_EQ(drawings, 1);
}

TEST(PdfFontProgram, ASubsetKeepsTheGlyphsAskedForAndWhatTheirCompositesUse) {
    QFont font = App::ReportFont("Arial");
    font.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    ASSERT_EQ(raw.familyName(), "Velmor Report Sans");
    const App::PdfFontProgram* program = App::PdfFontProgram::ForRawFont(raw);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program, App::PdfFontProgram::ForRawFont(QRawFont::fromFont(font))) << "read once";
    EXPECT_EQ(program->PostScriptName(), "VelmorReportSans-Regular");

    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Aéz"));
    ASSERT_EQ(glyphs.size(), 3);
    const std::string bytes = program->SubsetProgram({static_cast<std::uint16_t>(glyphs[0]), static_cast<std::uint16_t>(glyphs[1])});
    const QRawFont subset(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), 100);
    ASSERT_TRUE(subset.isValid());
    EXPECT_LT(bytes.size(), raw.fontTable("glyf").size()) << "a subset";
    const QList<quint32> parts = raw.glyphIndexesForString(QStringLiteral("e"));
    for (const quint32 g : {glyphs[0], glyphs[1], parts[0]}) {
        const QPainterPath a = raw.pathForGlyph(g), b = subset.pathForGlyph(g);
        ASSERT_GT(a.elementCount(), 0) << g;
        EXPECT_EQ(a, b) << "glyph " << g << " keeps its outline";
    }
    EXPECT_EQ(subset.pathForGlyph(glyphs[2]).elementCount(), 0) << "z was not asked for";
    EXPECT_TRUE(subset.pathForGlyph(parts[0]).elementCount() > 0) << "é is e and an accent";

    const QList<QPointF> advances = QRawFont::fromFont([&] {
                                        QFont f = font;
                                        f.setPixelSize(static_cast<int>(raw.unitsPerEm()));
                                        return f;
                                    }())
                                        .advancesForGlyphIndexes(glyphs);
    EXPECT_EQ(program->Width(glyphs[0]), static_cast<int>(std::floor(advances[0].x() * 1000 / raw.unitsPerEm() + 0.5)));
    EXPECT_EQ(program->CharacterOf(glyphs[0]), static_cast<std::uint32_t>('A'));
    EXPECT_EQ(program->CharacterOf(glyphs[1]), 0xE9u);

    const auto kept = program->Subset({static_cast<std::uint16_t>(glyphs[0])});
    EXPECT_EQ(program->Subset({static_cast<std::uint16_t>(glyphs[0])}), kept) << "the same set's subset is kept";
    EXPECT_NE(kept->toUnicode.find("<0041>"), std::string::npos) << kept->toUnicode;
    EXPECT_NE(kept->widths.find(std::to_string(glyphs[0]) + " [" + std::to_string(program->Width(glyphs[0])) + "]"),
              std::string::npos)
        << kept->widths;
}

TEST(PdfFontProgram, NumbersAsThePagesWriteThem) {
    const std::pair<double, const char*> cases[] = {
        {158, "158 "},           {-2261, "-2261 "},       {0, "0 "},
        {18.34375, "18.3437500 "}, {0.24, "0.240000000 "}, {QColor(128, 0, 0).redF(), "0.501960813 "},
        {905.2734375, "905.273437 "}, {-0.5, "-0.500000000 "}, {1e12, "0 "},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        App::AppendPdfNumber(out, value);
        EXPECT_EQ(out, text) << value;
    }
}

namespace {

std::string StreamBytes(QPDFObjectHandle stream) {
    const auto buffer = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The font a report embedded a subset of, whole: a report font from reports/fonts, else the file
// fontconfig has under its PostScript name.
std::string WholeFont(const std::string& postscriptName) {
    const fs::path own = TestSupport::FixturesDir().parent_path().parent_path() / "reports/fonts" / (postscriptName + ".ttf");
    if (fs::exists(own)) return TestSupport::ReadFileBytes(own);
    std::string file = TestSupport::CommandOutput("fc-list ':postscriptname=" + postscriptName + "' file");
    file = file.substr(0, file.find(':'));
    return file.empty() ? std::string() : TestSupport::ReadFileBytes(file);
}

}  // namespace

// Every glyph a report shows is in the subset its document embeds, with the whole font's outline
// under the whole font's number, and the pages drawn from the subsets are the pages drawn from the
// whole fonts, to the pixel.
TEST(PdfFontProgram, AReportsSubsetsHoldEveryGlyphItShowsAsTheWholeFontDrawsIt) {
    if (!HavePopplerAndQpdf()) GTEST_SKIP() << "poppler or qpdf missing";
    TestSupport::TempDir dir;
    // Accents the report fonts make of composites, and characters that only the fonts they were
    // cut from have.
    ReportRun run;
    run.results[0].item_name = "Profondeur \u00e9\u00e8\u0151 \u0175 \u2116";
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> messages;
    const std::string folder = dir.Path().string(), prefix = "P";
    Domain::QCReportManager manager(run.results, run.line, blocks, folder, prefix, 3, messages,
                                    {"\u00c5sgard \u0106\u0177", false, false});
    const std::string own = dir.File("own.pdf");
    ASSERT_TRUE(manager.Draw(*App::CreateReportWriter(own, App::PdfWriting::Own))) << messages.front();

    QPDF pdf;
    pdf.processFile(own.c_str());
    std::map<std::string, std::set<unsigned>> used;  // by the font's object
    std::map<std::string, QPDFObjectHandle> fonts;
    static const std::regex show(R"(/F(\d+) [0-9.]+ Tf|<([0-9A-F]{4})> Tj)");
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources").getKey("/Font");
        const std::string content = StreamBytes(page.getObjectHandle().getKey("/Contents"));
        std::string font;
        for (auto at = std::sregex_iterator(content.begin(), content.end(), show); at != std::sregex_iterator(); ++at) {
            if ((*at)[1].matched) {
                font = "/F" + (*at)[1].str();
                fonts[font] = resources.getKey(font);
            } else {
                used[font].insert(static_cast<unsigned>(std::stoul((*at)[2].str(), nullptr, 16)));
            }
        }
    }
    ASSERT_GE(fonts.size(), 3u) << "the report fonts and a font they were cut from";
    bool cutFrom = false;
    for (auto& [resource, type0] : fonts) {
        QPDFObjectHandle file = type0.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor").getKey("/FontFile2");
        const std::string baseFont = type0.getKey("/BaseFont").getName();
        ASSERT_EQ(baseFont[7], '+') << baseFont << " is named as a subset";
        const std::string name = baseFont.substr(8);
        cutFrom = cutFrom || name.rfind("Liberation", 0) == 0;
        const std::string subsetBytes = StreamBytes(file), wholeBytes = WholeFont(name);
        ASSERT_FALSE(wholeBytes.empty()) << name;
        const QRawFont subset(QByteArray::fromStdString(subsetBytes), 100), whole(QByteArray::fromStdString(wholeBytes), 100);
        ASSERT_TRUE(subset.isValid() && whole.isValid()) << name;
        EXPECT_LT(subsetBytes.size(), wholeBytes.size()) << name;
        for (const unsigned g : used[resource])
            EXPECT_EQ(subset.pathForGlyph(g), whole.pathForGlyph(g)) << name << " glyph " << g;
        // The whole font in the subset's place, for the pages drawn from it.
        file.replaceStreamData(wholeBytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(wholeBytes.size())));
    }
    EXPECT_TRUE(cutFrom) << "a character only the whole font has";
    const std::string whole = dir.File("whole.pdf");
    QPDFWriter writer(pdf, whole.c_str());
    writer.write();
    const std::vector<GrayPage> a = Render(own, dir.Path() / "subsets"), b = Render(whole, dir.Path() / "whole");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 1u);
    for (std::size_t p = 0; p < a.size(); ++p) EXPECT_TRUE(a[p].pixels == b[p].pixels) << "page " << p + 1;
}
