#pragma once
// Rules of the CRS and coordinate operation windows that need no window: which parts a CRS kind
// shows, how a typed parameter value compares with the stored one, when a step list has changed,
// what a unit switch does to a parameter value and how an edited scope is written.
#include <string>
#include <vector>

namespace Domain::EPSG {

class CoordOp;
class CoordOpParm;
class CoordOpParmVal;
class UOM;

// The parts of a CRS window shown for a kind (index into CRSKindNames; -1 none selected).
inline constexpr int CRS_PANEL_CS = 1;
inline constexpr int CRS_PANEL_DATUM = 2;
inline constexpr int CRS_PANEL_PROJECTION = 4;
inline constexpr int CRS_PANEL_COMPOUND = 8;
int CRSPanelsForKind(int kind_index);
// The coordinate-system filter kind offered to a CRS of the kind; 0 for every coordinate system.
int CoordSysFilterForKind(int kind_index);
// Projected and compound CRSs have no operations list.
bool CRSKindListsOperations(int kind_index);

// A grid value read as a number: in its unit when it has one, else plainly (0 when no number).
double ReadParameterText(const std::string& text, const UOM* unit);
// Whether a value as shown (text, unit) still stands for the stored one. Numbers match within
// 1e-9, or 1e-8 in degrees (9102, 9122), and only in the same unit; a file parameter matches on
// its file reference.
bool ParameterValueMatches(const std::string& text, const UOM* unit, bool file_parameter,
                           const CoordOpParmVal& stored);

// The text a stored value is shown with in its unit: the unit's own format, or the shortest exact
// number when that format would round the value beyond the tolerance (a scale factor in unity has
// more decimals than the unit shows); an unchanged text then always matches the stored value.
std::string ParameterValueText(const CoordOpParmVal& value, const UOM& unit, int angle_kind);

// Whether a concatenated operation's step list (operation codes in order) is the stored one. An
// empty list never is: a concatenated operation without steps cannot be stored as it stands.
bool StepsUnchanged(const std::vector<int>& shown, const std::vector<int>& stored);

// The method code a save stores: a concatenated operation keeps its own (the method list there
// shows the method of the step on view), every other operation takes the one selected.
int MethodCodeToStore(const CoordOp& op, int selected_method_code);

// Whether an operation window shows source and target CRS: a conversion only when it names one
// (a projection has none), every other operation always, a new one included, since it needs both.
bool OperationShowsCRSs(const CoordOp& op);

// What switching a parameter's unit does to its value text.
enum class UnitSwitch { Refused, Latitude, Longitude, Plain };
// Evaluation-point ordinates never go to or from DMSH (9108); other parameters that are neither
// latitude nor longitude need both units to have conversion factors.
UnitSwitch GetUnitSwitch(const CoordOpParm& parameter, const UOM& old_unit, const UOM& new_unit);
// The value text in the new unit; the text unchanged when the switch is refused.
std::string SwitchUnitText(const CoordOpParm& parameter, const UOM& old_unit, const UOM& new_unit,
                           const std::string& text);

// How the scope of an object is written when it is saved.
enum class ScopeWrite {
    Keep,         // the text is the stored one: nothing to write
    UpdateOwn,    // the object's scope row is its own: rewrite its text
    UpdateShared, // the user chose to change the scope of every object that shares it
    CreateNew     // a new scope row for this object (none yet, or the shared one left alone)
};
// has_scope: the object's usage names a scope row; other_users: usages of other objects naming it.
// change_for_all is the user's answer, asked only when the text changed and others share the row.
bool ScopeNeedsQuestion(bool has_scope, bool text_changed, int other_users);
ScopeWrite GetScopeWrite(bool has_scope, bool text_changed, int other_users, bool change_for_all);

}  // namespace Domain::EPSG
