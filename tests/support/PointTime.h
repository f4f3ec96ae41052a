#pragma once
// A point's time fields set to a time of the year, as a record whose columns hold that day and time
// reads.
#include "domain/SPSDefinitions.h"

#include <cmath>
#include <cstdint>

namespace TestSupport {

inline void SetTimeOfYear(Domain::SPS::point_struct& p, double secondsOfYear) {
    const double day = std::floor(secondsOfYear / 86400.0);
    const double ofDay = secondsOfYear - day * 86400.0;
    p.dayOfYear = static_cast<std::int16_t>(day + 1);
    p.hour = static_cast<std::int8_t>(std::floor(ofDay / 3600.0));
    p.minute = static_cast<std::int8_t>(std::floor((ofDay - p.hour * 3600.0) / 60.0));
    p.seconds = ofDay - p.hour * 3600.0 - p.minute * 60.0;
    p.SettleTime();
}

}  // namespace TestSupport
