// The repair tools of the database window's Utilities menu: each asks what it needs, runs the
// rule of database/ over the lines the tree chooses (or the whole store), and rebuilds the tree.
#include "app/StringUtils.h"
#include "app/DateUtils.h"
#include "database/DepthInterpolation.h"
#include "database/ExternalProcess.h"
#include "database/ReceiverTools.h"
#include "database/ui/DatabaseForm.h"
#include "database/ui/ExternalProcessForm.h"
#include "database/ui/FileViewer.h"
#include "database/ui/MergeLinesForm.h"
#include "database/ui/RecordTableModel.h"
#include "database/ui/ToolDialogs.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"

#include <QAction>
#include <cmath>
#include <filesystem>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <utility>

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

// A record's day-based date-time as seconds from the start of its year, the scale of SPS times.
double SecondsOfYear(double dateTime) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    Utils::DecodeDateTime(dateTime, year, month, day, hour, minute, second, ms);
    // Day 1 of the year counts as zero days gone. 1 February 01:00:30 is day 32, so 31 * 86400 +
    // 3600 + 30 = 2682030. Milliseconds are dropped, and the year itself is lost, so times from
    // different years can give the same value.
    return (Utils::DayOfYear(year, month, day) - 1) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// How far a walk over the lines of files got.
struct LineWalk {
    // Lines counted by the progress, against `total` for all lines of the files given. StoppedText
    // shows the two together.
    std::size_t done = 0;
    std::size_t total = 0;
    bool stopped = false;
};

// Gives every line of the files to `change`, whole lines only, until the progress says stop.
template <class Change>
LineWalk WalkLines(const std::vector<TFileData*>& files, Domain::SPS::IReadProgress* progress, Change&& change) {
    // Works in two passes. The first only counts lines and points, because the progress needs its
    // total at the start; the second hands out the lines.
    LineWalk walk;
    std::int64_t points = 0;
    for (const TFileData* file : files) {
        walk.total += file->lines.size();
        for (const TLineData& line : file->lines)
            points += static_cast<std::int64_t>(line.points.size());
    }
    Database::LineProgress lines(progress, points);
    for (TFileData* file : files)
        for (TLineData& line : file->lines) {
            // Asked before the change, so a line is either changed whole or left alone. The break
            // leaves only the current file: for the later files the walk relies on Next going on
            // answering no after a stop.
            if (!lines.Next(line.points.size()))
                break;
            change(*file, line);
        }
    walk.done = lines.Lines();
    walk.stopped = lines.Stopped();
    return walk;
}

// "<tool> stopped: 3 of 10 lines interpolated".
std::string StoppedText(const std::string& tool, const LineWalk& walk) {
    // The wording speaks of interpolated lines, so a tool that does something else needs its own
    // message, as Extract Bathymetry has.
    return tool + " stopped: " + std::to_string(walk.done) + " of " + std::to_string(walk.total) + " lines interpolated";
}

// The reader's messages, led by the file they concern; empty when it had none.
std::vector<std::string> ReaderMessages(const Domain::ExternalDataReader& reader) {
    std::vector<std::string> lines;
    // The heading with the file path is added for errors only; warnings without errors come back
    // with no heading.
    if (reader.HasErrors()) {
        lines.push_back("Errors found reading external data from " + reader.Parms().DataFilePath);
        for (const std::string& e : reader.GetErrors())
            lines.push_back(e);
    }
    for (const std::string& w : reader.GetWarnings())
        lines.push_back(w);
    return lines;
}

}  // namespace

void TDatabase::BuildToolMenu(QMenu* utilities) {
    utilities->addSeparator();
    // Passing the window as context ties each connection to its lifetime, so no action can call
    // into a destroyed window.
    utilities->addAction(QStringLiteral("Import Data to Current Table"), this, [this] { ImportDataClick(); });
    utilities->addAction(QStringLiteral("Interpolate Depths from Bathymetry File"), this,
                         [this] { InterpolateDepthsfromBathymetryFileClick(); });
    utilities->addAction(QStringLiteral("Interpolate Receiver Depths from Source Depths"), this,
                         [this] { InterpolateReceiverDepthsClick(); });
    utilities->addAction(QStringLiteral("Extract Bathymetry"), this, [this] { ExtractBathymetryClick(); });
    utilities->addSeparator();
    utilities->addAction(QStringLiteral("Interpolate Receivers"), this, [this] { InterpolateReceiversClick(); });
    QAction* shift = utilities->addAction(QStringLiteral("Shift Receivers"), this, [this] { ShiftReceiversClick(); });
    shift->setVisible(false);
    utilities->addAction(QStringLiteral("Interpolate Killed Points"), this, [this] { InterpolateKilledPointsClick(); });
    utilities->addAction(QStringLiteral("Instrument Code Processing"), this, [this] { InstrumentCodeProcessingClick(); });
    utilities->addSeparator();
    utilities->addAction(QStringLiteral("Auto-index Source Points"), this, [this] { AutoIndexSourcePointsClick(); });
    utilities->addAction(QStringLiteral("Renumber Lines"), this, [this] { RenumberLinesClick(); });
    utilities->addAction(QStringLiteral("Merge Lines"), this, [this] { MergeLinesClick(); });
}

// File and category nodes are expanded to their lines, and then only the wanted record types are
// kept. The pointers lead into the store, so they must be used before lines are added, removed or
// read again.
std::vector<TLineData*> TDatabase::ChosenLines(bool sourcesToo) const {
    std::vector<TLineData*> lines;
    for (const NodeRef& ref : SelectedLines(true)) {
        TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
        if (line && (line->recordType == 'R' || (sourcesToo && line->recordType == 'S')))
            lines.push_back(line);
    }
    return lines;
}

// Unlike ChosenLines, this keeps every type but 'X' and returns places instead of pointers. The
// set holds each line once and in order. A place is only good while files and lines keep their
// order.
std::set<Database::MergeLineKey> TDatabase::SelectedLineKeys() const {
    std::set<Database::MergeLineKey> keys;
    for (const NodeRef& ref : SelectedLines(true)) {
        const TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
        if (line && line->recordType != 'X')
            keys.insert({ref.category, ref.file, ref.line});
    }
    return keys;
}

// The common end of tools that may change lines, names or counts. The tree is rebuilt first, so
// that this window already matches the store when the main window is told; then the window is
// brought to the front.
void TDatabase::ToolDone() {
    RefreshContents();
    if (StoreChanged)
        StoreChanged();
    raise();
}

void TDatabase::ImportDataClick() {
    // The record grid is emptied and loaded again further down, which would lose waiting edits, so
    // the user decides on them first.
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    TExternalProcessForm form(this, State().ProjectFilePath, Domain::ImportDataMode);
    if (!form.Execute())
        return;
    const Domain::ExprocParms parms = form.GetParms();
    Gui::BusyCursor busy;
    Domain::ExternalDataReader reader(parms);
    if (ProjectCoordinateSystem) reader.SetConverter(std::make_unique<App::ProjectCoordConverter>(ProjectCoordinateSystem()));
    std::vector<Domain::ExdatData> data;
    {
        // The block ends the progress before any message box opens. The reader was given a bare
        // pointer to it, so it must not read again after this block.
        const std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the import?") : nullptr;
        reader.SetProgress(progress.get());
        reader.Read(data);
    }
    // A partly read file is not used: the command ends before any line has been touched.
    if (reader.Stopped()) {
        Gui::ShowInformationMessage("Import Data stopped: " + parms.DataFilePath + " not read whole, nothing imported");
        return;
    }
    std::vector<std::string> log = ReaderMessages(reader);
    // With no records there is nothing to import, but the reader's messages may tell why, so they
    // are shown if there are some.
    if (data.empty()) {
        if (!log.empty())
            ShowLogLines(this, QStringLiteral("External data error log"), log);
        return;
    }
    std::vector<Database::ImportRecord> list;
    list.reserve(data.size());
    for (const Domain::ExdatData& d : data)
        list.push_back({d.SP, d.Time != 0.0 ? SecondsOfYear(d.Time) : 0.0, d.Value});
    const Database::ImportRecords records(std::move(list));
    // The grid lets go of the shown line before the store's lines change; ShowSelection(true)
    // below loads it afresh.
    DataModel->Load(nullptr);
    bool noData = false;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        // Only line nodes that are themselves selected are taken. A selected file or category does
        // not bring in its lines here, unlike in the tools that use SelectedLines.
        TLineData* line = ref.level == 2 && (*it)->isSelected() ? Database::LineAt(State(), ref.category, ref.file, ref.line) : nullptr;
        // Relation lines hold no points, so there is nothing to import into.
        if (!line || line->recordType == 'X')
            continue;
        // Search key 1 matches by point number and any other value by time. The operation is
        // clamped before the cast so that it stays within 0 to 4: a stored 7 would act as 4.
        const Database::ImportOutcome outcome =
            Database::ImportToLine(*line, records, parms.SearchKey == 1 ? Database::ImportKey::PointNumber : Database::ImportKey::Time,
                                   parms.Attribute, static_cast<Database::ImportOperation>(std::clamp(parms.Operation, 0, 4)));
        log.insert(log.end(), outcome.noData.begin(), outcome.noData.end());
        noData = noData || !outcome.noData.empty();
    }
    // Importing adds or removes no nodes, so refreshing the images and the shown page is enough,
    // and the tree is not rebuilt as ToolDone would do.
    UpdateImages();
    ShowSelection(true);
    if (StoreChanged)
        StoreChanged();
    // The log opens when a line lacked data or the reader had errors. Warnings on their own do not
    // open it once records were read.
    if (noData || reader.HasErrors())
        ShowLogLines(this, QStringLiteral("External data error log"), log);
}

void TDatabase::InterpolateDepthsfromBathymetryFileClick() {
    TExternalProcessForm form(this, State().ProjectFilePath, Domain::ImportBathymetryMode);
    if (!form.Execute())
        return;
    const Domain::ExprocParms parms = form.GetParms();
    if (parms.SearchRadius < 1) {
        Gui::ShowInformationMessage("Search radius must be greater than 1");
        return;
    }
    const char* const tool = "Interpolate Depths from Bathymetry File";
    Gui::BusyCursor busy;
    Domain::ExternalDataReader reader(parms);
    std::vector<Domain::ExdatData> data;
    std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the interpolation?") : nullptr;
    reader.SetProgress(progress.get());
    // A category that was not ticked is marked -1, and the loops over this array skip it through
    // their c >= 0 test.
    const int categories[] = {parms.InterpolateSources ? App::KIND_SOURCE : -1, parms.InterpolateReceivers ? App::KIND_RECEIVER : -1};
    if (parms.ReadOnlyDataExtent) {
        // The box starts inside out, so the first point sets all four sides. MinX <= MaxX
        // afterwards tells that at least one point was found.
        extents_struct box(1e300, -1e300, 1e300, -1e300);
        for (int c : categories)
            for (int f = 0; c >= 0 && f < Database::FileCount(State(), c); ++f)
                for (const TLineData& line : Database::FileAt(State(), c, f)->lines)
                    for (const auto& p : line.points) {
                        box.MinX = std::min(box.MinX, p.easting), box.MaxX = std::max(box.MaxX, p.easting);
                        box.MinY = std::min(box.MinY, p.northing), box.MaxY = std::max(box.MaxY, p.northing);
                    }
        if (box.MinX <= box.MaxX)
            reader.ReadInExtents(data, extents_struct(box.MinX - parms.SearchRadius, box.MaxX + parms.SearchRadius,
                                                      box.MinY - parms.SearchRadius, box.MaxY + parms.SearchRadius));
        else
            reader.Read(data);
    } else {
        reader.Read(data);
    }
    // Ends the reading's progress before messages are shown. The interpolation starts a second one
    // of its own further down.
    progress.reset();
    if (reader.Stopped()) {
        Gui::ShowInformationMessage(std::string(tool) + " stopped: " + parms.DataFilePath + " not read whole, no depth changed");
        return;
    }
    // Errors do not end the command: the samples that could be read are still used, and only an
    // empty result stops it below.
    if (reader.HasErrors())
        ShowLogLines(this, QStringLiteral("External data error log"), ReaderMessages(reader));
    if (data.empty()) {
        Gui::ShowInformationMessage("Coordinates in file do not fall near coordinates in SPS dataset\n or format settings may be incorrect");
        return;
    }
    std::vector<Database::BathySample> samples;
    samples.reserve(data.size());
    bool withTime = false, geographic = false;
    for (const Domain::ExdatData& d : data) {
        samples.push_back({d.X, d.Y, d.Z, d.Value, d.Time != 0.0 ? SecondsOfYear(d.Time) : 0.0});
        // One sample with a time is enough for the whole set to be treated as timed.
        withTime = withTime || d.Time != 0.0;
        geographic = geographic || d.Geographic != 0;
    }
    if (geographic) {
        std::string problem;
        // One record marked geographic sends the whole sample list through the conversion. If that
        // fails the command ends, before any depth has been changed.
        if (!Database::ConvertGeographicSamples(samples, ProjectProjection ? ProjectProjection() : Database::ProjectGrid{}, problem)) {
            Gui::ShowErrorMessage(parms.DataFilePath + "\n\n" + problem);
            return;
        }
    }
    // Turning reduced depths back into unreduced ones needs the tide, and that needs times.
    // Without times the user has to agree before the depths are used.
    if (!withTime && parms.DepthsAreReduced &&
        Gui::ShowWarningMessage("No tide data is recorded in the bathymetry file but \"Depths are reduced\" checkbox was "
                                "checked. SPS requires unreduced deptha for the water depth attribute.\n\nDo you want to continue?",
                                Gui::MB_YESNO) != Gui::IDYES)
        return;
    // The samples are moved into the interpolator, so the local list must not be used after this
    // line.
    Database::BathymetryInterpolator interpolator(std::move(samples), withTime, parms.SearchRadius);
    // The search position is carried over from the last run and stored again after the walk, also
    // when the walk was stopped.
    interpolator.tideSearchStart = tideSearchStart_;
    Database::BathymetryParms options;
    options.tideLimit = parms.TideInterpLimit;
    options.replaceSurfaceElevation = parms.ReplaceSf;
    options.replacePointDepth = parms.ReplacePd;
    options.depthsAreReduced = parms.DepthsAreReduced;
    char header[128];
    std::snprintf(header, sizeof header, "%-4s %-17s %-10s %-5s %-29s", "Type", "Line", "Point", "Index", "Failure reason");
    // The list begins with its title row, so a size of 1 means no failures. The tests after the
    // walk depend on that.
    std::vector<std::string> failures = {header};
    DataModel->Load(nullptr);
    std::vector<TFileData*> files;
    // The whole of each ticked category is processed, whatever is selected in the tree.
    for (int c : categories)
        for (int f = 0; c >= 0 && f < Database::FileCount(State(), c); ++f)
            files.push_back(Database::FileAt(State(), c, f));
    progress = StartLongWork ? StartLongWork("Stop the interpolation?") : nullptr;
    // Results below 3 are failures and are listed with their reason. The file is marked unsaved
    // for each line visited, without comparing old and new depths.
    const LineWalk walk = WalkLines(files, progress.get(), [&](TFileData& file, TLineData& line) {
        for (auto& p : line.points) {
            const int result = interpolator.AtPoint(p, options);
            if (result < 3)
                failures.push_back(Database::BathymetryFailureLine(line, p, result));
        }
        file.unsaved = true;
    });
    progress.reset();
    tideSearchStart_ = interpolator.tideSearchStart;
    ToolDone();
    // Lines finished before the stop keep their new depths, so the failures so far and the advice
    // to save are shown here too.
    if (walk.stopped) {
        if (failures.size() > 1)
            ShowLogLines(nullptr, QStringLiteral("Bathymetric Interpolation - Failures"), failures);
        Gui::ShowInformationMessage(StoppedText(tool, walk) +
                                    "\n\nSelect File | Save All from menu to save all changes to file");
    } else if (failures.size() == 1) {
        Gui::ShowInformationMessage("All points interpolated\n\nSelect File | Save All from menu to save all changes to file");
    } else {
        ShowLogLines(nullptr, QStringLiteral("Bathymetric Interpolation - Failures"), failures);
        Gui::ShowInformationMessage("Select File | Save All from menu to save all changes to file");
    }
}

void TDatabase::InterpolateReceiverDepthsClick() {
    const DialogResult answer =
        TDialog::InputString(this, "Receiver depth interpolation from source depths", "Radius in metres (max 32766):", "");
    if (!answer.Ok)
        return;
    const int radius = Database::SearchRadiusFromText(answer.Text1);
    // A radius below 1 ends the command without a message.
    if (radius < 1)
        return;
    Gui::BusyCursor busy;
    std::vector<double> x, y, depth;
    // All source points feed the interpolation and all receiver files are filled from it; the
    // selection in the tree plays no part.
    for (int f = 0; f < Database::FileCount(State(), App::KIND_SOURCE); ++f)
        for (const TLineData& line : Database::FileAt(State(), App::KIND_SOURCE, f)->lines)
            for (const auto& p : line.points) {
                x.push_back(p.easting);
                y.push_back(p.northing);
                // Attribute 4 is the depth that is read here and written to the receivers below. A
                // source point with a shorter list takes part with depth 0.
                depth.push_back(p.attributes.size() > 4 ? p.attributes[4] : 0.0);
            }
    const Database::SourceDepthInterpolator sources(std::move(x), std::move(y), std::move(depth), radius);
    std::vector<std::string> errors;
    DataModel->Load(nullptr);
    std::vector<TFileData*> files;
    for (int f = 0; f < Database::FileCount(State(), App::KIND_RECEIVER); ++f)
        files.push_back(Database::FileAt(State(), App::KIND_RECEIVER, f));
    std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the interpolation?") : nullptr;
    const LineWalk walk = WalkLines(files, progress.get(), [&](TFileData& file, TLineData& line) {
        for (auto& p : line.points) {
            double value = 0.0;
            // At gives no value for some receivers. Those keep their depth and are listed by file,
            // line and point for the user.
            if (sources.At(p.easting, p.northing, value)) {
                // The list can be shorter than the slot needed, so it is lengthened before index 4
                // is used.
                if (p.attributes.size() < Domain::SPS::StoredAttributeCount)
                    p.attributes.resize(Domain::SPS::StoredAttributeCount);
                // The old value has to be compared before it is overwritten. A file whose depths
                // all come out the same is not marked as edited, so a second run on the same data
                // asks for no saving.
                if (p.attributes[4] != value)
                    file.unsaved = true;
                p.attributes[4] = value;
            } else {
                errors.push_back("Error File: " + file.fullPath + " Line: " + line.name +
                                 " Point: " + Database::ShortestNumber(p.pointNumber));
            }
        }
    });
    progress.reset();
    if (!errors.empty())
        ShowLogLines(this, QStringLiteral("Error messages"), errors);
    ToolDone();
    if (walk.stopped)
        Gui::ShowInformationMessage(StoppedText("Interpolate Receiver Depths from Source Depths", walk));
}

void TDatabase::ExtractBathymetryClick() {
    Gui::ShowInformationMessage("E, N and reduced depth will be extracted from all selected Categories, Files or Lines");
    Gui::FileDialogParms parms;
    parms.Title = "Open bathy file";
    parms.Filter = "CSV files|*.csv|Text files|*.txt|";
    std::string path;
    if (!Gui::ExecuteSaveDialog(parms, path))
        return;
    // The extension decides the separator: ".txt" in upper or lower case gives spaces, anything
    // else commas. A name without extension, such as "depths", becomes "depths.csv" with commas.
    const bool text = Utils::EqualsNoCase(std::filesystem::path(path).extension().string(), ".txt");
    if (std::filesystem::path(path).extension().empty())
        path += ".csv";
    // Asked only after the suffix is added, so the question concerns the name that will really be
    // written.
    if (!Gui::MayReplaceFile(path))
        return;
    std::vector<const TLineData*> lines;
    // Source and receiver lines are taken; relation lines have no positions or depths to extract.
    for (TLineData* line : ChosenLines(true))
        lines.push_back(line);
    std::string problem;
    bool written = false;
    std::int64_t points = 0;
    // The points are counted first so that the progress can show its share of the whole.
    // ExtractBathymetry then moves it on through `done`.
    for (const TLineData* line : lines)
        points += static_cast<std::int64_t>(line->points.size());
    std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the extraction?") : nullptr;
    Database::LineProgress done(progress.get(), points);
    {
        Gui::BusyCursor busy;
        written = Database::ExtractBathymetry(lines, path, text ? ' ' : ',', problem, &done);
    }
    progress.reset();
    // Tested before `written`, so that a stop chosen by the user is reported as a stop and not as
    // a write error.
    if (done.Stopped()) {
        Gui::ShowInformationMessage("Extract Bathymetry stopped after " + std::to_string(done.Lines()) + " of " +
                                    std::to_string(lines.size()) + " lines: " + path + " not written");
        return;
    }
    if (!written) {
        Gui::ShowErrorMessage(problem);
        return;
    }
    if (lines.empty()) {
        Gui::ShowInformationMessage("Select category, files(s) or line(s)");
        return;
    }
    if (Gui::ShowInformationMessage(std::to_string(lines.size()) + " lines processed\n\nOpen file?", Gui::MB_YESNO) ==
        Gui::IDYES)
        Gui::OpenWithDesktop(path);
}

void TDatabase::InterpolateReceiversClick() {
    const DialogResult answer = TDialog::InputString(this, "Receiver interpolation", "Required receiver number increment:", "");
    if (!answer.Ok)
        return;
    // The sign and the fraction are dropped: "-2.7" gives 2. "0.5" gives 0, and together with text
    // that is no number it ends the command below.
    const double increment = std::trunc(std::fabs(Utils::ToDouble(Utils::Trim(answer.Text1), 0.0)));
    if (increment < 1.0)
        return;
    Gui::BusyCursor busy;
    DataModel->Load(nullptr);
    // Passing false leaves source lines out, so a selected category or file of sources is not
    // touched.
    for (TLineData* line : ChosenLines(false))
        Database::InterpolateReceivers(*line, increment);
    ToolDone();
}

void TDatabase::ShiftReceiversClick() {
    const DialogResult answer = TDialog::InputString(
        this, "Receiver shift",
        "Required receiver shift (grid units, positive to shift in direction of incrementing receiver number):", "");
    if (!answer.Ok)
        return;
    // The sign is kept here because it gives the direction of the shift. Zero would move nothing,
    // so it ends the command.
    const double shift = Utils::ToDouble(Utils::Trim(answer.Text1), 0.0);
    if (shift == 0.0)
        return;
    Gui::BusyCursor busy;
    DataModel->Load(nullptr);
    for (TLineData* line : ChosenLines(false))
        Database::ShiftReceivers(*line, shift);
    ToolDone();
}

// Asks nothing: the codes and indexes that mark a killed point come from the project's parameters,
// and the lines, sources and receivers alike, from the selection.
void TDatabase::InterpolateKilledPointsClick() {
    Gui::BusyCursor busy;
    DataModel->Load(nullptr);
    const proj_parms_struct& p = State().ProjParms;
    for (TLineData* line : ChosenLines(true))
        Database::InterpolateKilledPoints(*line, p.Killed_Codes, p.Killed_Indexes);
    ToolDone();
}

void TDatabase::InstrumentCodeProcessingClick() {
    Utils::TextForm form = Utils::TextForm::Ascii;
    // Combines the text forms of the files behind the selection into one, beginning with plain
    // ASCII, so the dialog gets a single form that covers them together.
    for (const NodeRef& ref : SelectedLines(true))
        if (const TFileData* file = Database::FileAt(State(), ref.category, ref.file))
            form = Utils::Joined(form, Domain::SPS::TextFormOf(*file));
    // The dialog works on the window's own settings through the pointer, so the last codes are
    // there when it opens again, and the same settings are used for processing below.
    TInstrumentCodeProcess dialog(this, &instrumentCodes_, form);
    if (!dialog.Execute())
        return;
    Gui::BusyCursor busy;
    DataModel->Load(nullptr);
    int count = 0;
    // Goes through SelectedLines and not ChosenLines, so relation lines are processed too. Only
    // lines for which the rule returns true are counted, so the number shown can be lower than the
    // number selected.
    for (const NodeRef& ref : SelectedLines(true))
        if (TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line))
            count += Database::ProcessInstrumentCodes(*line, instrumentCodes_) ? 1 : 0;
    ToolDone();
    Gui::ShowInformationMessage(std::to_string(count) + " lines processed");
}

void TDatabase::AutoIndexSourcePointsClick() {
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    std::vector<TFileData*> files;
    // Uniqueness is a matter of the whole store, so the files of every source are passed on
    // together and the selection is ignored.
    for (int f = 0; f < Database::FileCount(State(), App::KIND_SOURCE); ++f)
        files.push_back(Database::FileAt(State(), App::KIND_SOURCE, f));
    DataModel->Load(nullptr);
    const std::vector<std::string> log = Database::AutoIndexSourcePoints(files);
    ToolDone();
    // An empty log is taken to mean that no point was changed; otherwise its lines are shown to
    // the user.
    if (log.empty())
        Gui::ShowInformationMessage("No changes made, all source points are unique");
    else
        ShowLogLines(this, QStringLiteral("Auto-index Source Points"), log);
}

void TDatabase::RenumberLinesClick() {
    TRenumberLines dialog(this);
    if (!dialog.Execute())
        return;
    // The button's id sets the scope: 0 the selected line nodes, 1 all source lines, 2 all
    // receiver lines. For any other id the test below skips no line node.
    const int process = dialog.Process->checkedId();
    const double increment = Utils::ToDouble(Utils::Trim(dialog.Increment->text().toStdString()), 0.0);
    DataModel->Load(nullptr);
    std::vector<std::string> refused;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        if (ref.level != 2 || (process == 0 && !(*it)->isSelected()) || (process == 1 && ref.category != App::KIND_SOURCE) ||
            (process == 2 && ref.category != App::KIND_RECEIVER))
            continue;
        TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
        // A line whose name cannot hold the new number is refused on its own; the rest are still
        // renumbered. Its name is kept for the warning at the end.
        if (line && !Database::RenumberLine(*line, increment))
            refused.push_back(Utils::Trim(line->name));
    }
    // The tree is rebuilt before the warning opens, so the new names are already visible behind
    // it.
    ToolDone();
    if (!refused.empty()) {
        std::string names;
        for (const std::string& name : refused)
            names += "\n" + name;
        Gui::ShowWarningMessage("The new line number does not fit the name of these lines, which were left as they were:" +
                                names);
    }
}

void TDatabase::MergeLinesClick() {
    // The dialog gets a function instead of a fixed list, so it can read the tree's selection at
    // the moment it needs it, even if the user changes that while the dialog is open.
    auto* dialog = new TMergeLines(this, State(), [this] { return SelectedLineKeys(); });
    // The dialog is shown without waiting, so it outlives this call and deletes itself on closing.
    // MergeLinesDialog is a QPointer and turns null by itself then, so test it before use.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    MergeLinesDialog = dialog;
    dialog->show();
    dialog->raise();
}
