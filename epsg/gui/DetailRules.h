#pragma once
// Rules of the detail windows that need no window: number texts, change tolerances and the
// conversion text of a unit.
#include <array>
#include <string>
#include <vector>

namespace Gui {

// The shortest text that reads back as the same number ("." as separator, locale ignored).
std::string FloatToText(double value);
// A typed number text; the default when it is not a number.
double TextToDouble(const std::string& text, double default_value);
// A typed value counts as a change only beyond the tolerance.
inline constexpr double CHANGE_TOLERANCE = 1e-9;
bool ValueChanged(const std::string& text, double stored, double tolerance = CHANGE_TOLERANCE);
// The question before a deletion: the entity and, for a CRS, the operation lines that start or end
// at it and the line of the conversion that goes with it (empty: none).
std::string DeleteQuestionText(const std::string& type_name, int code, const std::vector<std::string>& operations,
                               const std::string& conversion);
// B / C of a unit's factors, empty when C is empty or B is 0 (or C reads as 0).
std::string ConversionText(const std::string& factor_b, const std::string& factor_c);

// The three defining values of an ellipsoid as shown and as typed.
struct EllipsoidValues {
    double semi_major_axis = 0;
    double inverse_flattening = 0;
    double semi_minor_axis = 0;
};
struct EllipsoidShown {
    EllipsoidValues values;  // stored, with the derived one filled in
    bool inverse_flattening_derived = false;
    bool semi_minor_axis_derived = false;
};
// What a save stores: the definition the ellipsoid has (a and 1/f, or a and b) is kept while the
// user leaves its derived value alone; a typed inverse flattening makes it an a and 1/f ellipsoid
// again (the semi-minor axis then derived, stored as 0).
EllipsoidValues GetEllipsoidToStore(const EllipsoidShown& shown, const std::string& semi_major_text,
                                    const std::string& inverse_flattening_text, const std::string& semi_minor_text);

// Datums of these types (geodetic, ensemble, dynamic geodetic) have an ellipsoid and a prime
// meridian: their lists show and must be filled whenever the type being edited is one of them.
bool DatumTypeHasEllipsoid(int type_index);

// A typed integer (blanks trimmed); the default when the text is not an integer.
int TextToInt(const std::string& text, int default_value);
// The text with leading and trailing blanks removed.
std::string TrimmedText(const std::string& text);

// The axes a coordinate system's window stores with the system: for each order from 1 to the
// dimension (at most 3) whose chosen axis (code, 0 for none) is not the one the system has there
// (code, 0 for none), the order and the chosen axis. The chosen axis's definition then goes into
// the system's own axis of that order (a new one where it has none), so no other system loses
// an axis.
struct AxisChoice {
    int order = 0;
    int stored_code = 0;
    int chosen_code = 0;
    bool operator==(const AxisChoice&) const = default;
};
std::vector<AxisChoice> GetAxisChanges(const std::array<int, 3>& stored, const std::array<int, 3>& chosen,
                                       int dimension);

}  // namespace Gui
