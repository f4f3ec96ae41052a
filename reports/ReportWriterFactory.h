#pragma once
#include <memory>
#include <string>

#include "reports/ReportWriter.h"

namespace App {

// Every report is a PDF: the writer for the output file, owned by the caller.
std::unique_ptr<ReportWriter> CreateReportWriter(const std::string& outputFile);

}  // namespace App
