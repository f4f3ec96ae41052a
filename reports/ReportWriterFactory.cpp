#include "reports/ReportWriterFactory.h"

#include "reports/GnosticePDFWriter.h"

namespace App {

std::unique_ptr<ReportWriter> CreateReportWriter(const std::string& outputFile) {
    return std::make_unique<GnosticePDFWriter>(outputFile);
}

}  // namespace App
