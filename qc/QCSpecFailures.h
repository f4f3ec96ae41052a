#pragma once
// What a QC run records of the values outside each spec: per series the count of each spec's
// failures, the fail codes of the failed points, the H26 block that lists the fail codes in a
// fail-code copy, and the rows of "SpecFailures.csv".
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QC {

// Per series of the item, its configured tests in order.
using SeriesTests = std::vector<std::vector<Domain::QCParmList>>;

// The series' specs, one per distinct pair of limits of its tests (specs it holds already stay), each
// with its count of values outside it in Tag and its per-value flags in spec_flags.
void CollectSpecFailures(qc_results_struct& result, std::size_t series, const std::vector<Domain::QCParmList>& tests,
                         std::int32_t decimals);
// One failed point per value outside a test that gives a fail code.
void AssignFailCodes(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals);

// The H26 block listing the fail codes of the items' tests, in the precedence order.
std::vector<std::string> BuildFailCodeHeader(const std::vector<Domain::QCParmList>& items,
                                             const Domain::QCTestParms& itemTests, const std::string& precedence);

// Appends the rows of the results' specs with failures to folder/SpecFailures.csv; false, with a
// message in errors, when the folder or the file cannot be had.
bool WriteSpecFailures(const std::string& folder, const std::vector<qc_results_struct>& results,
                       std::vector<std::string>& errors);

}  // namespace QC
