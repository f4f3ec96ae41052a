// What the Setup window's Stations and Colour Keys pages take from the loaded survey and hand to
// the map and the replay: the code and index lists, the plot switches, the key's auto range.
#include "main/MainForm.h"

#include "domain/SPSFileData.h"
#include "gui/MessageBoxes.h"
#include "gui/RangeDialog.h"
#include "map/ColourKeyRange.h"
#include "map/QCLineLoader.h"
#include "map/SurveyFiles.h"
#include "map/ui/MapForm.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The position here, 0 to 2, is the slot a kind takes in maxIndexes, whatever the value of the
// kind itself.
constexpr int STATION_KINDS[3] = {App::KIND_SOURCE, App::KIND_RECEIVER, App::KIND_AUXILIARY};

}  // namespace

// Rebuilds the lists from nothing: old codes are cleared, codes are collected from the lines of
// each loaded file, the lists are filled, and only then are the switches read back and applied.
void TMain::FillSetupStationLists() {
    if (!SetupForm) return;
    const App::OpenProjectState& state = App::ProjectState();
    SetupForm->ClearStationCodes();
    std::array<int, 3> maxIndexes{};
    for (std::size_t s = 0; s < 3; ++s) {
        const int kind = STATION_KINDS[s];
        // A listed file may have no slot or not be loaded; it then adds no codes.
        for (std::int32_t i = 0; i < state.ListedFileCount(kind); ++i)
            if (const Domain::SPS::TFileData* slot = state.Files(kind).Find(static_cast<std::size_t>(i)); slot && slot->loaded)
                for (const auto& line : slot->lines) SetupForm->CollectCodes(kind, line);
        maxIndexes[s] = static_cast<int>(state.PointIndexLists[static_cast<std::size_t>(kind)].size());
    }
    SetupForm->FillStationLists(maxIndexes);
    ApplyStationSwitches();
}

// The source index switches go to two places: the flags in the project state and the map's filter.
// The flags are set before the map is looked for, so they stay current without a map window.
void TMain::ApplyStationSwitches() {
    if (!SetupForm) return;
    App::OpenProjectState& state = App::ProjectState();
    // Switches count from 1 and flags from 0, so switch 1 sets flag 0.
    for (int n = 1; n <= App::NUM_PLOT_INDEX_FLAGS; ++n)
        state.SourceIndexPlotFlags[static_cast<std::size_t>(n - 1)] = SetupForm->IndexSwitch(0, n) ? 1 : 0;
    if (!MapForm) return;
    for (int s = 0; s < 3; ++s) {
        Map::PlotFilter filter;
        // Here the switch number is the array position, unlike the flags above; entry 0 has no
        // switch and keeps its default.
        for (int n = 1; n < static_cast<int>(filter.index.size()); ++n)
            filter.index[static_cast<std::size_t>(n)] = SetupForm->IndexSwitch(s, n);
        const App::StationCodeList& codes = SetupForm->StationCodes(s);
        for (int p = 0; p < codes.Count(); ++p)
            filter.codes.emplace_back(codes.Codes()[static_cast<std::size_t>(p)], codes.Switch(p));
        MapForm->Controller().SetPlotFilter(s, std::move(filter));
    }
    // A hidden map still got its new filters above; only the drawing is left out.
    if (MapForm->isVisible()) MapForm->RedrawMap();
}

// Gives the project as the Setup pages now show it, applied or not. The open project's values are
// copied first and the pages are stored over them, so the open project itself stays unchanged.
void TMain::ShownProject(App::OpenProjectState& shown) const {
    const App::OpenProjectState& state = App::ProjectState();
    shown.ProjParms = state.ProjParms;
    shown.ProjectFilePath = state.ProjectFilePath;
    if (SetupForm) SetupForm->StoreToProject(shown.ProjParms);
}

void TMain::ReadShownFileHeaders() {
    App::OpenProjectState shown;
    ShownProject(shown);
    // Until the next read, a stopped one shows only the records of the files it kept.
    session_->ReadFileHeaders(shown, loadStopNote_.empty() ? nullptr : &App::ProjectState());
    ShowHeaders();
}

void TMain::AutoKeyRangeClick() {
    if (!SetupForm || !EnsureDataLoaded()) return;
    App::OpenProjectState& state = App::ProjectState();
    std::array<bool, 4> categories{};
    for (std::size_t c = 0; c < categories.size(); ++c) categories[c] = SetupForm->AutoRangeKinds[c]->isChecked();
    const int attribute = SetupForm->ActiveKey->currentIndex();
    Map::SurveyFiles files = Map::SurveyFiles::FromProject(state);
    Map::QCLineLoader loader(state.ResolvedProjectFolder());
    const Map::KeyRange range = Map::RoundRange(Map::FindAttributeRange(
        files, categories, attribute, state.ProjParms.Killed_Codes, state.ProjParms.Killed_Indexes, &loader));
    // Tested before the dialog opens, so the user is not asked for keys when there are no values
    // to spread over them.
    if (!range.found) {
        Gui::ShowInformationMessage("No valid data found");
        return;
    }
    int from = 1;
    // Text that is not a number gives 0, which the check below refuses unless the user enters
    // another end.
    int to = SetupForm->NumColourKeys->text().toInt();
    if (!Gui::ShowSetRangeDialog("Auto Fill Values", "Key Range:", "From", "To", from, to)) return;
    // Both ends are inclusive key numbers counted from 1, and one bad end refuses the whole fill:
    // 0 to 5 changes no key, not even 1 to 5.
    if (from < 1 || from > NUM_COLOUR_KEY_ENTRIES || to < 1 || to > NUM_COLOUR_KEY_ENTRIES) {
        Gui::ShowWarningMessage("Key range " + std::to_string(from) + " to " + std::to_string(to) +
                                " is outside the colour keys 1 to " + std::to_string(NUM_COLOUR_KEY_ENTRIES) +
                                "\n\nNo key was changed.");
        return;
    }
    SetupForm->InterpolateKeyValues(from, to, range.min, range.max);
}
