/*
 * Creates the PDF writers and decides when a report is drawn a second time.
 */
#include "reports/ReportWriterFactory.h"

#include "reports/PdfReportWriter.h"

namespace App {

std::unique_ptr<ReportWriter> CreateReportWriter(const std::string& outputFile, PdfWriting writing) {
    return std::make_unique<PdfReportWriter>(outputFile, writing);
}

bool DrawReport(const std::string& outputFile, std::vector<std::string>& messages,
                const std::function<bool(ReportWriter&)>& draw) {
    const std::size_t before = messages.size();
    const std::unique_ptr<ReportWriter> own = CreateReportWriter(outputFile, PdfWriting::Own);
    const bool written = draw(*own);
    // A failure that does not ask for the general writer is final: drawing again is only for
    // content the first writer cannot handle.
    if (written || !own->WantsGeneralWriter()) return written;
    messages.resize(before);
    const std::unique_ptr<ReportWriter> general = CreateReportWriter(outputFile, PdfWriting::Qt);
    return draw(*general);
}

}  // namespace App
