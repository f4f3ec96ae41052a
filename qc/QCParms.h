#pragma once
// Reading the parameter lists of QC items and tests by position, and the codes that items and tests
// are known by. A position the list does not hold reads as empty text, or 0.
#include "domain/QCVocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace QC {

// Item types, at position 0 of an item.
enum : std::int32_t {
    ItemAttributes = 0,
    ItemComparison = 1,
    ItemSourceSeparation = 2,
    ItemKilledStations = 3,
    ItemMissedStations = 4
};
// The attribute series of the time between consecutive shots.
constexpr std::int32_t TimeIntervalSeries = 9;
// Results of a test.
enum : std::int32_t { TestFail = 0, TestPass = 1, TestWindowTooLong = 3, TestDistanceTooLong = 4 };

const std::string& Parm(const Domain::QCParmList& list, std::size_t position);
double ParmReal(const Domain::QCParmList& list, std::size_t position);
std::int32_t ParmInt(const Domain::QCParmList& list, std::size_t position);

}  // namespace QC
