#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/ReportWriter.h"

namespace App {

// How a report's PDF is written: by the program's own writer, which shares what the reports of a run
// have in common and draws what reports draw, or by Qt's PDF engine, which draws anything.
enum class PdfWriting { Own, Qt };

// Every report is a PDF: the writer for the output file, owned by the caller. A report the own
// writer cannot draw is refused at its save (ReportWriter::WantsGeneralWriter), to be drawn again
// through Qt's.
std::unique_ptr<ReportWriter> CreateReportWriter(const std::string& outputFile, PdfWriting writing = PdfWriting::Own);

// Draws a report through `draw`, which begins and saves the document on the writer it is given and
// returns whether that worked: on the program's own writer first, and from the start again on Qt's
// when the own writer could not draw it (the messages the first drawing added are dropped then).
// Returns what the last drawing returned.
bool DrawReport(const std::string& outputFile, std::vector<std::string>& messages,
                const std::function<bool(ReportWriter&)>& draw);

}  // namespace App
