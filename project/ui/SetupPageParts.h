/*
 * Ties the Setup window's controls to proj_parms_struct through tables of captions and pointers to
 * members. A page builds its controls from a table, LoadFromProject reads parms.*Member into the
 * control at the same index, and StoreToProject writes it back through the same row. A row's
 * position is therefore its identity, and the control arrays and tables must keep one order. The
 * remaining declarations are helpers for text, file lists and radio groups.
 */
#pragma once
// What the Setup window's page files share: the tables that tie controls to project members, and the
// small builders of their controls.
#include "gui/QtText.h"
#include "project/ProjectParms.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class QBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class QButtonGroup;
class QLabel;
class QObject;
class QWidget;

namespace SetupPages {

// The Stations page's swatches, in the order of TSetup::StationSwatches.
struct StationColour {
    const char* Caption;
    std::uint32_t proj_parms_struct::*Member;
};
// LoadFromProject and StoreToProject walk StationSwatches and index this table with the same i,
// with no bounds check, so there must be a row for each swatch.
inline constexpr StationColour StationColours[10] = {
    {"Default Source:", &proj_parms_struct::Source_Colour},
    {"Active Source:", &proj_parms_struct::Active_Source_Colour},
    {"Default Receiver:", &proj_parms_struct::Receiver_Colour},
    {"Active Receiver:", &proj_parms_struct::Active_Receiver_Colour},
    {"Default Auxiliary Point:", &proj_parms_struct::Aux_Pnt_Colour},
    {"Killed Point:", &proj_parms_struct::Kl_Colour},
    {"Selected Point:", &proj_parms_struct::Selected_Pnt_Colour},
    {"Absolute Current:", &proj_parms_struct::Abs_Current_Colour},
    {"Cross Current:", &proj_parms_struct::Cross_Current_Colour},
    {"Background:", &proj_parms_struct::Background_Colour},
};
struct ScanFlag {
    const char* Caption;
    bool proj_parms_struct::*Member;
};
// SetupScanPages.cpp picks rows by number, both in ScanFlagIndex and in the lists that place the
// boxes. A row put in the middle shifts the ones after it: one added before "Check Integrity"
// would leave SCAN_INTEGRITY = 3 pointing at the new row.
inline constexpr ScanFlag ScanFlagsTable[20] = {
    {"Check Source Files", &proj_parms_struct::Check_Sources},
    {"Check Receiver Files", &proj_parms_struct::Check_Receivers},
    {"Check Relational Files", &proj_parms_struct::Check_Relational},
    {"Check Integrity", &proj_parms_struct::Check_Integrity},
    {"Line number increment (R lines)", &proj_parms_struct::Check_Line_Increment},
    {"Point number increment", &proj_parms_struct::Check_Point_Increment},
    {"Time increment (S records)", &proj_parms_struct::Check_Time_Increment},
    {"List missing points", &proj_parms_struct::List_Missing_Points},
    {"Count valid and killed points", &proj_parms_struct::Count_Valid_Killed_Points},
    {"First index must be 1", &proj_parms_struct::Check_First_Index},
    {"Index increment", &proj_parms_struct::Check_Index_Increment},
    {"List index ranges", &proj_parms_struct::List_Index_Ranges},
    {"Check instrument codes", &proj_parms_struct::Check_Instrument_Codes},
    {"Check Format Compliance", &proj_parms_struct::Check_Format},
    {"Header records", &proj_parms_struct::Check_Header_Records},
    {"Data records", &proj_parms_struct::Check_Data_Records},
    {"Strict", &proj_parms_struct::Strict_Format_Check},
    {"Check for semi-colons", &proj_parms_struct::Semicolon_Check},
    {"Microsecond time (S records)", &proj_parms_struct::Microsecond_Time},
    {"Line number format (V2.1)", &proj_parms_struct::Line_Number_Format},
};

using Gui::Q;
// The result is UTF-8, so its size counts bytes and can exceed the number of characters shown.
inline std::string S(const QString& text) { return text.toStdString(); }

QLabel* Label(const char* text, QWidget* parent);

// The file lists' items (SetupFilePages.cpp); the colour square's column in the SPS and graphics lists.
inline constexpr int COLOUR_COLUMN_DATA = 8;
inline constexpr int COLOUR_COLUMN_GRAPHICS = 3;
int ColourColumnOf(const QTreeWidget* list);
file_data_struct DataOf(const QTreeWidget* list, const QTreeWidgetItem* item, bool tickBox);
std::vector<int> SelectedRows(const QTreeWidget* list);
bool IsFolder(const std::string& path);
// Radio buttons numbered from 0 in a group box, the first one chosen.
QButtonGroup* RadioGroup(QObject* owner, QWidget* box, QBoxLayout* layout, std::initializer_list<const char*> captions);

}  // namespace SetupPages
