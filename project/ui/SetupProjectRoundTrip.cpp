// The Setup window's round trip with the project: every page filled from the project's members, and
// read back into them.
#include "project/ui/SetupForm.h"

#include "app/StringUtils.h"
#include "gui/ColourKey.h"
#include "gui/ControlUtils.h"
#include "gui/FormUtils.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupPageParts.h"
#include "project/ui/SetupWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace SetupPages;

namespace {

// One decimal is all the edit shows: 12.34 becomes "12.3". That loses digits, which is why the
// text is kept beside the original value and compared before storing. A text too long for the
// buffer is cut, but still terminated.
std::string RealText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Blank lines inside the text are kept, while a final newline adds no empty entry: "12\n\n15\n"
// gives "12", "" and "15". After the last newline start equals the size, the search finds nothing,
// and the loop ends without a push.
std::vector<std::string> TextLines(const QPlainTextEdit* edit) {
    const std::string text = S(edit->toPlainText());
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The reverse of TextLines except for one case: a list holding a single empty line joins to an
// empty text, which TextLines reads back as no lines at all.
QString JoinLines(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << Q(line);
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// Besides filling the controls, this records in *opened_ the project as it was and the texts as
// first shown. StoreToProject compares against that record to tell an edited field from an
// untouched one, so a field shown in rounded or corrected form needs its shown form saved here
// too.
void TSetup::LoadFromProject(const proj_parms_struct& parms) {
    Opened& o = *opened_;
    // Starts from an empty record so that no text or count from a previously loaded project takes
    // part in the later comparisons.
    o = Opened{};
    o.Parms = parms;
    projectFilePath_ = App::ProjectState().ProjectFilePath;
    projectDir_ = App::ResolveProjectPath(projectFilePath_, parms.DIR);

    LoadFilePages(parms);

    // A window the user has open stays where the user put it (Apply reopens the project).
    const win_parms_struct& place = parms.Setup_Window;
    // A stored placement is used only by a hidden window, for a project version above the limit,
    // and with a positive width and height. Otherwise the window stays as it is.
    if (!isVisible() && parms.Version > App::SETUP_PLACEMENT_VERSION && place.Width > 0 && place.Height > 0)
        Gui::PlaceWindow(this, place);
    // Taken after PlaceWindow, so that putting the window in its stored place does not itself
    // count as a move when StoreToProject compares geometries.
    openedAt_ = geometry();

    // Map
    SetMapType(std::clamp(parms.Map_Type, 0, 1));
    // An index outside the list shows the nearest end: with five entries, -1 selects 0 and 7
    // selects 4. The list must already have its entries, because std::clamp needs its upper bound
    // to be no lower than 0.
    MapAttribute->setCurrentIndex(std::clamp(parms.Map_Attr, 0, MapAttribute->count() - 1));
    for (std::size_t i = 0; i < MapInfoBoxes.size(); ++i) MapInfoBoxes[i]->setChecked(parms.Map_Info_Selected[i]);
    for (int i = 0; i < NUM_MAP_COMPARE_SERIES; ++i)
        CompareList->item(i)->setCheckState(parms.Map_Compare_Series[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    for (std::size_t i = 0; i < ShowAttributes.size(); ++i) ShowAttributes[i]->setChecked(parms.Map_Show_Attribute[i]);

    // Stations
    for (std::size_t i = 0; i < StationSwatches.size(); ++i) StationSwatches[i]->SetBrushColour(parms.*StationColours[i].Member);
    UseIndexColours->setChecked(parms.Use_Index_Colours);
    for (int k = 0; k < App::SHOWN_INDEX_COLOURS; ++k) {
        // The colour shown is the result of OpenedIndexColour, which may differ from the stored
        // number. Both the working copy and the record get the shown form, so an unchanged colour
        // can be recognised and its stored number written back.
        const std::uint32_t colour = App::OpenedIndexColour(parms.Index_Colour[static_cast<std::size_t>(k)]);
        indexColours_[static_cast<std::size_t>(k)] = colour;
        o.IndexColours[static_cast<std::size_t>(k)] = colour;
        IndexColourList->topLevelItem(k)->setData(1, SetupWidgets::ColourRole, colour);
    }
    KilledInstrumentCodes->setPlainText(JoinLines(parms.Killed_Codes));
    // Read back from the edit and not taken from the joined string, so that StoreToProject
    // compares two texts that came out of the same control.
    o.KilledCodes = S(KilledInstrumentCodes->toPlainText());
    std::vector<std::string> indexLines;
    for (std::int32_t index : parms.Killed_Indexes) indexLines.push_back(std::to_string(index));
    KilledIndexes->setPlainText(JoinLines(indexLines));
    o.KilledIndexes = S(KilledIndexes->toPlainText());

    // Colour keys
    for (int a = 0; a < NUM_COLOUR_KEYS; ++a) {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e) {
            const colour_key_value_struct& v = parms.Colour_Key_Values[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)];
            TColourKey* key = Keys[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)];
            key->SetColourAndValue(v.Colour, static_cast<float>(v.Value));
            // The value goes through a float and then a text, and either step can lose digits.
            // Keeping the text lets StoreToProject return the project's own double when nobody has
            // typed in the key.
            o.KeyTexts[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)] = S(key->ValueEdit->text());
        }
        const std::int32_t count = parms.Num_Colour_Keys[static_cast<std::size_t>(a)];
        // A count outside 1 to NUM_COLOUR_KEY_ENTRIES means every entry is in use, so a stored 0
        // opens as the full count. The opened counts are saved just below, and an unchanged count
        // goes back to the project as the 0 it was.
        keyCounts_[static_cast<std::size_t>(a)] = count >= 1 && count <= NUM_COLOUR_KEY_ENTRIES ? count : NUM_COLOUR_KEY_ENTRIES;
    }
    o.KeyCounts = keyCounts_;
    AttributePlotExceptions->setChecked(parms.Attribute_Plot_Exceptions);
    ActiveKey->setCurrentIndex(std::clamp(parms.Active_Key_Num, 0, NUM_COLOUR_KEYS - 1));
    // Called outright because a combo box sends no change signal when it is set to the index it
    // already has. It comes after the keys and counts have been filled.
    ActiveKeyClick();

    // Scan
    for (std::size_t i = 0; i < ScanFlags.size(); ++i) ScanFlags[i]->setChecked(parms.*ScanFlagsTable[i].Member);
    // Setting a box to its present state sends no toggle; the groups follow the boxes all the same.
    ScanIntegrityPanel->setMaximumHeight(parms.Check_Integrity ? QWIDGETSIZE_MAX : 1);
    ScanFormatPanel->setMaximumHeight(parms.Check_Format ? QWIDGETSIZE_MAX : 1);
    ScanList->setVisible(parms.Check_Data_Records);
    RelationPanel->setVisible(parms.Check_Relational);
    for (int i = 0; i < NUM_SCAN_ATTRIBUTES; ++i)
        ScanList->item(i)->setCheckState(parms.Scan_Attributes_Selected[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    CountShotGathers->setChecked(parms.Count_Shot_Gathers);
    CountRcvrGathers->setChecked(parms.Count_Rcvr_Gathers);
    RelationalStats->setChecked(parms.Relational_Stats);
    ReportFile->setText(Q(parms.Report_File));

    // Format
    OverrideV2Cols->setChecked(parms.Override_V2_Cols);
    TwoDigitPointIndex->setChecked(parms.Two_Digit_Point_Index);
    KeepLineName->setChecked(parms.Keep_linename);
    SPInc->setText(Q(RealText(parms.Sp_Inc)));
    RLineInc->setText(Q(RealText(parms.Rline_Inc)));
    RxInc->setText(Q(RealText(parms.Rx_Inc)));
    // The edits accept at most 12 characters, so their texts are saved after setText has cut
    // anything longer; saving the RealText result could make an untouched field look edited.
    o.SPInc = S(SPInc->text());
    o.RLineInc = S(RLineInc->text());
    o.RxInc = S(RxInc->text());
    // Each of these eight edits calls RunPreviews when its text changes, so the previews follow
    // along while the project is loading.
    SLineCol->setText(QString::number(parms.Sline_Col));
    SLineLen->setText(QString::number(parms.Sline_Len));
    SeqCol->setText(QString::number(parms.Seq_Col));
    SeqLen->setText(QString::number(parms.Seq_Len));
    RLineCol->setText(QString::number(parms.Rline_Col));
    RLineLen->setText(QString::number(parms.Rline_Len));
    ALineCol->setText(QString::number(parms.Aline_Col));
    ALineLen->setText(QString::number(parms.Aline_Len));
    NumComponents->setText(QString::number(App::ClampComponentCount(parms.Num_Components)));
    // The count shown has been through ClampComponentCount, so the project may hold another
    // number. It is replaced only if this text changes.
    o.NumComponents = S(NumComponents->text());

    // Current
    currentFiles_ = parms.Current.Files;
    FillCurrentFileList();
}

// Writes the controls into parms without changing the window. Where a control shows a rounded,
// corrected or joined form of a value, an unchanged control gives back the value from o.Parms, so
// opening the window and accepting it does not alter such values. LoadFromProject must have run
// first to give the comparisons their basis.
void TSetup::StoreToProject(proj_parms_struct& parms) const {
    const Opened& o = *opened_;
    StoreFilePages(parms);

    // Stored once the window was shown and moved or resized since the project was opened; else the
    // project keeps what it held.
    const bool moved = shown_ && geometry() != openedAt_;
    parms.Setup_Window = moved ? Gui::WindowPlacement(this, o.Parms.Setup_Window) : o.Parms.Setup_Window;

    // checkedId() is -1 when no button in the group is chosen, and that is stored as type 0.
    parms.Map_Type = MapType->checkedId() < 0 ? 0 : MapType->checkedId();
    parms.Map_Attr = MapAttribute->currentIndex();
    for (std::size_t i = 0; i < MapInfoBoxes.size(); ++i) parms.Map_Info_Selected[i] = MapInfoBoxes[i]->isChecked();
    for (int i = 0; i < NUM_MAP_COMPARE_SERIES; ++i)
        parms.Map_Compare_Series[static_cast<std::size_t>(i)] = CompareList->item(i)->checkState() == Qt::Checked;
    for (std::size_t i = 0; i < ShowAttributes.size(); ++i) parms.Map_Show_Attribute[i] = ShowAttributes[i]->isChecked();

    for (std::size_t i = 0; i < StationSwatches.size(); ++i) parms.*StationColours[i].Member = StationSwatches[i]->BrushColour();
    parms.Use_Index_Colours = UseIndexColours->isChecked();
    for (std::size_t k = 0; k < indexColours_.size(); ++k)
        parms.Index_Colour[k] = indexColours_[k] == o.IndexColours[k] ? o.Parms.Index_Colour[k] : indexColours_[k];
    // Untouched text returns the stored list itself, so entries that do not survive joining and
    // splitting, such as a lone empty code, are kept.
    parms.Killed_Codes = S(KilledInstrumentCodes->toPlainText()) == o.KilledCodes ? o.Parms.Killed_Codes
                                                                                  : TextLines(KilledInstrumentCodes);
    parms.Killed_Indexes = S(KilledIndexes->toPlainText()) == o.KilledIndexes ? o.Parms.Killed_Indexes
                                                                               : App::ParseKilledIndexes(TextLines(KilledIndexes));

    parms.Active_Key_Num = ActiveKey->currentIndex();
    for (std::size_t a = 0; a < Keys.size(); ++a) {
        for (std::size_t e = 0; e < Keys[a].size(); ++e) {
            const TColourKey* key = Keys[a][e];
            colour_key_value_struct& v = parms.Colour_Key_Values[a][e];
            v.Colour = key->Swatch->BrushColour();
            // Read as the key reads it: its longest leading number.
            const std::string text = S(key->ValueEdit->text());
            // An untouched key keeps its full double. An edited one is parsed from the front, so
            // "1.5m" gives 1.5, and a text with no leading number gives 0.
            v.Value = text == o.KeyTexts[a][e] ? o.Parms.Colour_Key_Values[a][e].Value : std::strtod(text.c_str(), nullptr);
        }
        parms.Num_Colour_Keys[a] = keyCounts_[a] == o.KeyCounts[a] ? o.Parms.Num_Colour_Keys[a] : keyCounts_[a];
    }
    parms.Attribute_Plot_Exceptions = AttributePlotExceptions->isChecked();

    // Flags are stored from the boxes whether or not their group is collapsed, so switching a
    // group off does not clear the choices inside it.
    for (std::size_t i = 0; i < ScanFlags.size(); ++i) parms.*ScanFlagsTable[i].Member = ScanFlags[i]->isChecked();
    for (int i = 0; i < NUM_SCAN_ATTRIBUTES; ++i)
        parms.Scan_Attributes_Selected[static_cast<std::size_t>(i)] = ScanList->item(i)->checkState() == Qt::Checked;
    parms.Count_Shot_Gathers = CountShotGathers->isChecked();
    parms.Count_Rcvr_Gathers = CountRcvrGathers->isChecked();
    parms.Relational_Stats = RelationalStats->isChecked();
    parms.Report_File = S(ReportFile->text());

    parms.Override_V2_Cols = OverrideV2Cols->isChecked();
    parms.Two_Digit_Point_Index = TwoDigitPointIndex->isChecked();
    parms.Keep_linename = KeepLineName->isChecked();
    // Returns the original number when the text is as it was opened, and otherwise parses the
    // trimmed text. With 12.34 shown as "12.3", leaving the field alone stores 12.34, while typing
    // "12.5" stores 12.5.
    auto real = [](const QLineEdit* edit, const std::string& opened, double original) {
        const std::string text = S(edit->text());
        return text == opened ? original : Utils::ToDouble(Utils::Trim(text), 0.0);
    };
    parms.Sp_Inc = real(SPInc, o.SPInc, o.Parms.Sp_Inc);
    parms.Rline_Inc = real(RLineInc, o.RLineInc, o.Parms.Rline_Inc);
    parms.Rx_Inc = real(RxInc, o.RxInc, o.Parms.Rx_Inc);
    parms.Sline_Col = Utils::GetControlInt(SLineCol, 0);
    parms.Sline_Len = Utils::GetControlInt(SLineLen, 0);
    parms.Seq_Col = Utils::GetControlInt(SeqCol, 0);
    parms.Seq_Len = Utils::GetControlInt(SeqLen, 0);
    parms.Rline_Col = Utils::GetControlInt(RLineCol, 0);
    parms.Rline_Len = Utils::GetControlInt(RLineLen, 0);
    parms.Aline_Col = Utils::GetControlInt(ALineCol, 0);
    parms.Aline_Len = Utils::GetControlInt(ALineLen, 0);
    // Same rule as for the increments: the project's own count returns unless the text was edited,
    // since the number shown may have been clamped.
    parms.Num_Components = S(NumComponents->text()) == o.NumComponents ? o.Parms.Num_Components
                                                                       : Utils::GetControlInt(NumComponents, 0);

    // Members are assigned one by one through the reference, so this block leaves any other member
    // of parms.Current as it was.
    current_parms_struct& c = parms.Current;
    c.Files = currentFiles_;
    c.ArrowScale = CurrentArrowScale->currentIndex();
    c.ArrowInterval = Utils::GetControlInt(CurrentArrowInterval, 0);
    // As with the map type, no chosen button (-1) is stored as 0.
    c.FileFormat = CurrentFileFormatGroup->checkedId() < 0 ? 0 : CurrentFileFormatGroup->checkedId();
    c.FileFirstRecord = Utils::GetControlInt(CurrentFileFirstRecord, 0);
    c.FileColLat = Utils::GetControlInt(CurrentFileColLat, 0);
    c.FileColLon = Utils::GetControlInt(CurrentFileColLon, 0);
    c.FileColVel = Utils::GetControlInt(CurrentFileColVel, 0);
    c.FileColDir = Utils::GetControlInt(CurrentFileColDir, 0);
}
