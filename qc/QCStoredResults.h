#pragma once
// Reading back what QC runs stored, for the QC window's plots and trends: per chosen line its stored
// record with its QC points, and its stored results with their series (values and tests on request).
// Two parallel lists: results[i] belongs to lines[i]. Nothing is taken from results in memory.
#include "domain/QCRecords.h"

#include <string>
#include <vector>

namespace Domain::SPS {
class IReadProgress;
class TLineData;
}

namespace QC {

struct GatheredResults {
    std::vector<qc_line_struct> Lines;
    std::vector<std::vector<qc_results_struct>> Results;
};

// Stopped: the progress said stop; out holds the lines read before it.
enum class GatherStatus { Ok, NothingToPlot, Mismatch, Stopped };

// The lookup keys of a line as the QC run stores it: type, QC name (Domain::SPS::QCLineName) and
// file name without folder.
qc_line_struct StoredLineKeys(const Domain::SPS::TLineData& line);
// The same with the line's QC name given, for many lines named at once (Domain::SPS::QCLineNames).
qc_line_struct StoredLineKeys(const Domain::SPS::TLineData& line, std::string qcName);

// Lines in the given order. A line the database does not know keeps its keys and has no results.
// The progress, when given, is asked before each line with the lines read and their count.
GatherStatus GatherStoredResults(const std::string& projectFolder,
                                 const std::vector<const Domain::SPS::TLineData*>& lines, bool withValues,
                                 bool withTests, GatheredResults& out, Domain::SPS::IReadProgress* progress = nullptr);

}  // namespace QC
