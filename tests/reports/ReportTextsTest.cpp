// Whatever a report's texts hold, the report is written whole and reads as a PDF: a letter of every
// script (many of which this machine has no font for), the characters of no script and bytes that
// are not UTF-8, in a title, a header, a table cell, a bookmark and a line name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reports/QCReportFixture.h"
#include "reports/QCReportManager.h"
#include "reports/ReportWriterFactory.h"
#include "support/TestSupport.h"
#include "support/TextSamples.h"

namespace {

bool HaveQpdf() { return TestSupport::HaveCommand("qpdf"); }

std::vector<TextSamples::Sample> AllSamples() {
    std::vector<TextSamples::Sample> samples = TextSamples::Classes();
    for (TextSamples::Sample& s : TextSamples::ScriptLetters()) samples.push_back(std::move(s));
    return samples;
}

// A small generator of its own, so that every run feeds the same texts.
class Bytes {
public:
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint32_t state_ = 0x9E3779B9u;
};

}  // namespace

// One QC report for each sample, drawn as a QC run draws a line's report: the sample in the
// project's name (the title and a cell of the first page), the line's name, the item's name (a
// bookmark and a header), a series' name and a test's name (a plot and a cell of the test results).
TEST(ReportTexts, AQCReportOfEveryScriptAndClassIsWrittenWhole) {
    if (!HaveQpdf()) GTEST_SKIP() << "qpdf missing";
    TestSupport::TempDir dir;
    const std::vector<TextSamples::Sample> samples = AllSamples();
    ASSERT_GT(samples.size(), 150u) << "a letter of every script";
    const std::string folder = dir.Path().string(), prefix = "P";
    const std::vector<std::vector<std::string>> blocks;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TextSamples::Sample& sample = samples[i];
        QCReportFixture::LineResults run("L" + sample.text + "1001", 6, 6, 45.0, 30.0);
        run.results.resize(1);
        qc_results_struct& result = run.results.front();
        result.item_name = sample.text + " item";
        result.series.front().name = sample.text;
        result.test_results.front().tests.front().name = sample.text;
        std::vector<std::string> messages;
        Domain::QCReportManager manager(run.results, run.line, blocks, folder, prefix, 3, messages,
                                        {sample.text, false, false});
        const std::string file = dir.File(std::to_string(i) + ".pdf");
        EXPECT_TRUE(App::DrawReport(file, messages, [&](App::ReportWriter& writer) { return manager.Draw(writer); }))
            << sample.what << ": " << (messages.empty() ? "" : messages.front());
    }
    EXPECT_EQ(TestSupport::QpdfFaults(folder), "");
}

// Texts of any bytes and any characters, in every place a report writes text, each document read
// by qpdf: a bounded run of the same texts every time.
TEST(ReportTexts, TextsOfAnyBytesAndCharactersMakeSoundPdfs) {
    if (!HaveQpdf()) GTEST_SKIP() << "qpdf missing";
    TestSupport::TempDir dir;
    const std::vector<TextSamples::Sample> samples = AllSamples();
    Bytes random;
    const auto text = [&] {
        std::string t;
        for (std::uint32_t pieces = 1 + random.Below(6); pieces-- > 0;) {
            switch (random.Below(4)) {
            case 0:
                for (std::uint32_t n = 1 + random.Below(8); n-- > 0;) t += static_cast<char>(random.Below(256));
                break;
            case 1: t += TextSamples::Utf8(static_cast<char32_t>(random.Below(0x110000) & ~0x800u)); break;
            default: t += samples[random.Below(static_cast<std::uint32_t>(samples.size()))].text;
            }
        }
        return t;
    };
    constexpr int Documents = 12;
    for (int d = 0; d < Documents; ++d) {
        const std::string title = text(), header = text(), cell = text(), bookmark = text(), line = text();
        std::vector<std::string> messages;
        const bool written = App::DrawReport(dir.File(std::to_string(d) + ".pdf"), messages, [&](App::ReportWriter& writer) {
            writer.EnableOutlines();
            writer.SetDocumentInfo(text(), text(), text(), title);
            if (!writer.BeginDocument()) return false;
            writer.SetHeaderCentre("Normal", header);
            writer.SetHeaderLine2(text());
            writer.SetFooterLeft("Normal", text());
            writer.NewPage(0);
            writer.AddOutline(bookmark, 1);
            writer.SelectStyle("Heading1");
            writer.WriteParagraph("Line:\t" + line);
            writer.SelectStyle("Normal");
            writer.WriteParagraph(cell + "\t" + text() + "\t" + text());
            writer.WriteText(text());
            writer.NewLine();
            writer.WriteHTMLText("<b>" + text() + "</b>" + text());
            return writer.SaveDocument();
        });
        EXPECT_TRUE(written) << "document " << d << ": " << (messages.empty() ? "" : messages.front());
    }
    EXPECT_EQ(TestSupport::QpdfFaults(dir.Path()), "");
}
