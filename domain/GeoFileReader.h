#pragma once
// Reads a geodetic parameter file (".geo": one value per line, lines counted from 0) into the datum,
// projection and height records.
#include "app/ModuleErrorHandler.h"
#include "domain/UkooaEntities.h"

#include <string>
#include <vector>

namespace Domain {

class GeoFileReader : public App::ModuleErrorHandler {
public:
    static constexpr int SpheroidCount = 54;

    // False, with an error naming the file and the problem, when the file cannot be read or lacks a
    // line the records need; the records are then left as they were. A failure while filling them
    // resets all three.
    bool Read(const std::string& path, datum_struct& datum, projection_struct& projection, height_struct& height);

    // A line the file does not have reads as "", 0 or angle 0.
    std::string LineText(int line) const;
    double LineReal(int line) const;
    std::int32_t LineInt(int line) const;
    // Fixed-column degrees, minutes, seconds and hemisphere, in radians.
    double LineAngle(int line) const;

    // Lines 20 on, by the projection's type and variant (already set).
    void ReadProjectionParameters(projection_struct& projection) const;

    // "" outside 0 to SpheroidCount - 1.
    static std::string SpheroidName(int index);

private:
    // Empty when every line needed is there and the datum's lines hold numbers, else what is wrong.
    std::string ShapeProblem() const;

    std::vector<std::string> lines_;
};

}  // namespace Domain
