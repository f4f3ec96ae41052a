#include "reports/ReportWriterFactory.h"

#include "reports/PdfReportWriter.h"

namespace App {

std::unique_ptr<ReportWriter> CreateReportWriter(const std::string& outputFile) {
    return std::make_unique<PdfReportWriter>(outputFile);
}

}  // namespace App
