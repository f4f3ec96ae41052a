/*
 * Turns a point's time fields into text and back, and drops its compare values. SetTimeText cuts
 * the text at fixed positions and then settles hasTime, which also looks at the day, so a day set
 * afterwards needs SettleTime again. timeText rebuilds the text from the same fields and gives
 * none until a time was set.
 */
#include "domain/SPSDefinitions.h"

#include "app/StringUtils.h"

#include <cmath>
#include <cstdio>

namespace Domain::SPS {

bool IsDerivedAttributeType(int type) { return type >= 6 && type <= 10; }

namespace {

void Format2(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// A time field as typed: an integer, else the integer part of a real, else 0.
std::int32_t TimeInteger(std::string_view text) {
    const std::string trimmed = Utils::Trim(text);
    std::int32_t value = 0;
    return Utils::TryParseInt(trimmed, value) ? value : static_cast<std::int32_t>(Utils::ToDouble(trimmed, 0.0));
}

}  // namespace

TimeText point_struct::timeText() const {
    if (!timed)
        return {};
    const double s = seconds;
    // Whole seconds from 0 to 99 are written digit by digit here. A value such as 59.6 goes to
    // snprintf below and, without precise seconds, is rounded to 60.
    if (!preciseTime && hour >= 0 && hour <= 99 && minute >= 0 && minute <= 99 && s >= 0.0 && s <= 99.0 && s == std::floor(s)) {
        char text[8];
        Format2(text, hour);
        text[2] = ':';
        Format2(text + 3, minute);
        text[5] = ':';
        Format2(text + 6, static_cast<int>(s));
        return TimeText(std::string_view(text, 8));
    }
    char text[64];
    const int n = std::snprintf(text, sizeof text, preciseTime ? "%02d:%02d:%09.6f" : "%02d:%02d:%02.0f", hour, minute, s);
    return TimeText(std::string_view(text, static_cast<std::size_t>(std::clamp(n, 0, 63))));
}

void point_struct::SetTimeText(std::string_view text, bool precise) {
    hour = Held<std::int8_t>(TimeInteger(text.substr(0, std::min<std::size_t>(2, text.size()))));
    minute = text.size() > 3 ? Held<std::int8_t>(TimeInteger(text.substr(3, 2))) : std::int8_t{0};
    seconds = text.size() > 6 ? Utils::ToDouble(Utils::Trim(text.substr(6, 9)), 0.0) : 0.0;
    timed = timed || !text.empty();
    preciseTime = precise;
    SettleTime();
}

void point_struct::ClearCompareValues() {
    if (!extras.IsSet())
        return;
    // The extras block also holds the current and the crossing, so it is freed only when neither
    // is set.
    if (extras->current.IsSet() || extras->crossing.IsSet())
        extras.Edit().compareValues.clear();
    else
        extras.Reset();
}

}  // namespace Domain::SPS
