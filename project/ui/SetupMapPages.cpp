// The Setup window's Map and Stations pages: what the map draws, and the station codes, indexes and
// colours it plots.
#include "project/ui/SetupForm.h"

#include "domain/SPSLineData.h"
#include "gui/ColourDialog.h"
#include "gui/ColourKey.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/GraphicsUtils.h"
#include "project/VelmorDefinitions.h"
#include "project/ui/SetupPageParts.h"
#include "project/ui/SetupWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace SetupPages;

namespace {

// Stations are numbered 0 source, 1 receiver, 2 auxiliary, and the six station lists build on
// that: lists 0 to 2 hold codes and 3 to 5 hold indexes. So list % STATION_COUNT gives the station
// and list < STATION_COUNT tells codes from indexes; list 4, for example, is the receiver indexes.
constexpr int STATION_COUNT = 3;

// Red, lime, 0x00C08000, killed 0x008000FF, silver, blue, fuchsia, black; active ones white.
constexpr std::uint32_t StationDesignColours[10] = {0x0000FF, 0xFFFFFF, 0x00FF00, 0xFFFFFF, 0xC08000,
                                                    0x8000FF, 0xC0C0C0, 0xFF0000, 0xFF00FF, 0x000000};

// The position here is the row in CompareList. A name too few would still compile but leave a null
// pointer at the end, so the table has to grow with NUM_MAP_COMPARE_SERIES.
constexpr const char* CompareSeriesNames[NUM_MAP_COMPARE_SERIES] = {
    "Radial", "Crossline", "Inline", "Bearing", "Static Correction", "Point Depth", "Seismic Datum",
    "Uphole Time", "Water Depth", "Surface Elevation"};

constexpr const char* ShowAttributeNames[NUM_MAP_SHOW_ATTRIBUTES] = {"Source", "Receiver", "Auxiliary",
                                                                    "Intersection"};

}  // namespace

// --- Map page ---------------------------------------------------------------------------------------

void TSetup::BuildMapPage() {
    // Creates the controls with their starting state only; the project's values are put in later
    // by LoadFromProject.
    QWidget* page = AddPage(QStringLiteral("Map"));
    auto* grid = new QGridLayout(page);

    auto* typeBox = new QGroupBox(QStringLiteral("Map Type"), page);
    auto* typeLayout = new QVBoxLayout(typeBox);
    MapType = RadioGroup(this, typeBox, typeLayout, {"Relational", "Attribute"});
    // idClicked comes from the user's clicks and not from setChecked, so SetMapType can check the
    // button itself without being called again.
    connect(MapType, &QButtonGroup::idClicked, this, [this](int id) { SetMapType(id); });

    auto* attrBox = new QGroupBox(QStringLiteral("Attribute"), page);
    auto* attrLayout = new QVBoxLayout(attrBox);
    MapAttribute = new QComboBox(attrBox);
    for (const std::string& name : App::AttributeNames) MapAttribute->addItem(Q(name));
    // Matches the radio group, which starts on "Relational"; SetMapType enables the box for type
    // 1.
    MapAttribute->setEnabled(false);
    attrLayout->addWidget(MapAttribute);

    auto* infoBox = new QGroupBox(QStringLiteral("Display Information"), page);
    infoBox->setToolTip(QStringLiteral("Maximum 4"));
    auto* infoLayout = new QVBoxLayout(infoBox);
    for (int i = 0; i < NUM_MAP_INFO_ITEMS; ++i) {
        auto* box = new QCheckBox(Q(App::ShortSeriesNames[static_cast<std::size_t>(i)]), infoBox);
        MapInfoBoxes[static_cast<std::size_t>(i)] = box;
        infoLayout->addWidget(box);
        // Uses clicked rather than toggled, so that the setChecked(false) in ShowMapInfoClick does
        // not start another round.
        connect(box, &QCheckBox::clicked, this, [this, i] { ShowMapInfoClick(i); });
    }

    auto* compareBox = new QGroupBox(QStringLiteral("Compare Series"), page);
    compareBox->setToolTip(QStringLiteral("Maximum 4"));
    auto* compareLayout = new QVBoxLayout(compareBox);
    CompareList = new QListWidget(compareBox);
    for (const char* name : CompareSeriesNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), CompareList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item shows a check box only once a check state is set; the flag alone does not draw
        // one.
        item->setCheckState(Qt::Unchecked);
    }
    compareLayout->addWidget(CompareList);

    auto* showBox = new QGroupBox(QStringLiteral("Show Attributes"), page);
    auto* showLayout = new QVBoxLayout(showBox);
    for (int i = 0; i < NUM_MAP_SHOW_ATTRIBUTES; ++i) {
        ShowAttributes[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(ShowAttributeNames[i]), showBox);
        showLayout->addWidget(ShowAttributes[static_cast<std::size_t>(i)]);
    }

    grid->addWidget(typeBox, 0, 0);
    grid->addWidget(attrBox, 1, 0);
    grid->addWidget(showBox, 2, 0);
    grid->addWidget(infoBox, 0, 1, 4, 1);
    grid->addWidget(compareBox, 0, 2, 4, 1);
    // Row 3 holds nothing but the lower end of the two tall boxes, so it takes the spare height
    // and the left-hand boxes stay together at the top. Column 3 is empty and does the same for
    // the width.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
}

// Serves both the user's click and calls from code, keeping the radio button and the attribute box
// in step. A type without a button leaves the radio choice alone and disables the box.
void TSetup::SetMapType(int type) {
    if (QAbstractButton* button = MapType->button(type)) button->setChecked(true);
    MapAttribute->setEnabled(type == 1);
}

void TSetup::ShowMapInfoClick(int box) {
    std::array<bool, NUM_MAP_INFO_ITEMS> checked{};
    // The clicked box already has its new state here, so the rule in MapInfoBoxToUncheck sees the
    // set as the user left it. A negative answer means nothing has to be unchecked.
    for (std::size_t i = 0; i < checked.size(); ++i) checked[i] = MapInfoBoxes[i]->isChecked();
    const int off = App::MapInfoBoxToUncheck(checked, box);
    if (off >= 0) MapInfoBoxes[static_cast<std::size_t>(off)]->setChecked(false);
}

// --- Stations page ----------------------------------------------------------------------------------

void TSetup::BuildStationsPage() {
    QWidget* page = AddPage(QStringLiteral("Stations"));
    auto* grid = new QGridLayout(page);

    auto* colours = new QGroupBox(QStringLiteral("Colours"), page);
    auto* colourGrid = new QGridLayout(colours);
    // StationColours, StationDesignColours and StationSwatches share this index, so a change of
    // order in one has to be made in all three.
    for (int i = 0; i < 10; ++i) {
        colourGrid->addWidget(Label(StationColours[i].Caption, colours), i, 0);
        auto* swatch = new TColourSwatch(colours);
        swatch->setFixedSize(32, 18);
        swatch->SetBrushColour(StationDesignColours[i]);
        swatch->OnMouseDown = [this](TColourSwatch* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            // The swatch and its present colour are noted before the editor or the menu opens, so
            // lastSwatchColour_ holds the colour from before any change.
            lastSwatch_ = sender;
            lastSwatchColour_ = sender->BrushColour();
            if (button == Qt::LeftButton)
                SwatchEdit(sender);
            else
                ColourPopup(sender, sender->mapToGlobal(QPoint(x, y)));
        };
        StationSwatches[static_cast<std::size_t>(i)] = swatch;
        colourGrid->addWidget(swatch, i, 1);
    }
    UseIndexColours = new QCheckBox(QStringLiteral("Use Index Colours"), colours);
    colourGrid->addWidget(UseIndexColours, 10, 0, 1, 2);

    auto* indexBox = new QGroupBox(QStringLiteral("Index Colours"), page);
    auto* indexLayout = new QVBoxLayout(indexBox);
    IndexColourList = new QTreeWidget(indexBox);
    IndexColourList->setColumnCount(2);
    IndexColourList->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Colour")});
    IndexColourList->setRootIsDecorated(false);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted along with the list.
    IndexColourList->setItemDelegateForColumn(1, new SetupWidgets::ColourCellDelegate(IndexColourList));
    IndexColourList->setColumnWidth(0, 70);
    // Row k stands for index k + 1. The blend factor climbs from 0.1 at k = 0 to 1.0 at k = 9 and
    // starts again at 0.1 for k = 10, so the colours repeat every ten rows.
    for (int k = 0; k < App::SHOWN_INDEX_COLOURS; ++k) {
        indexColours_[static_cast<std::size_t>(k)] =
            Gui::BlendColour(0x000000FF, 0x00FF0000, static_cast<float>((k % 10) + 1) / 10.0f);
        auto* item = new QTreeWidgetItem(IndexColourList, {Q(App::IndexCaption(k + 1)), QString()});
        // The colour is kept twice, in indexColours_ and in the cell that the delegate paints;
        // IndexColourClick has to update both.
        item->setData(1, SetupWidgets::ColourRole, indexColours_[static_cast<std::size_t>(k)]);
    }
    // Any mouse button opens the row's colour (see eventFilter).
    IndexColourList->viewport()->installEventFilter(this);
    indexLayout->addWidget(IndexColourList);

    auto* killed = new QGroupBox(QStringLiteral("Killed Stations"), page);
    auto* killedGrid = new QGridLayout(killed);
    killedGrid->addWidget(Label("Codes:", killed), 0, 0);
    killedGrid->addWidget(Label("Indexes:", killed), 0, 1);
    KilledInstrumentCodes = new QPlainTextEdit(QStringLiteral("KL"), killed);
    KilledInstrumentCodes->setToolTip(QStringLiteral("Add or remove codes"));
    KilledIndexes = new QPlainTextEdit(killed);
    KilledIndexes->setToolTip(QStringLiteral("Add or remove indexes"));
    killedGrid->addWidget(KilledInstrumentCodes, 1, 0);
    killedGrid->addWidget(KilledIndexes, 1, 1);

    auto* plot = new QGroupBox(QStringLiteral("Plot Stations"), page);
    auto* plotGrid = new QGridLayout(plot);
    const char* kinds[STATION_COUNT] = {"Source", "Receiver", "Auxiliary"};
    for (int s = 0; s < STATION_COUNT; ++s) {
        plotGrid->addWidget(new QLabel(QString::fromLatin1(kinds[s]), plot), 0, 2 * s, 1, 2);
        plotGrid->addWidget(Label("Codes:", plot), 1, 2 * s);
        plotGrid->addWidget(Label("Indexes:", plot), 1, 2 * s + 1);
        for (int part = 0; part < 2; ++part) {
            // For the auxiliary station, s = 2, the codes become list 2 in grid column 4 and the
            // indexes list 5 in column 5.
            const int list = part * STATION_COUNT + s;
            auto* box = new QListWidget(plot);
            box->setSelectionMode(QAbstractItemView::ExtendedSelection);
            box->setMinimumWidth(70);
            if (part == 1) box->addItem(QStringLiteral("1"));
            // The filter sits on the viewport, where the mouse presses arrive, and leads them to
            // StationListPressed.
            box->viewport()->installEventFilter(this);
            box->setProperty("stationList", list);
            StationLists[static_cast<std::size_t>(list)] = box;
            plotGrid->addWidget(box, 2, 2 * s + part);
            // Needs the StationLists entry set just above, since the repaint looks the widget up
            // there. A code list is still empty at this point, but the index list gets its mark on
            // row "1".
            RepaintStationList(list);
        }
    }
    auto* plotButtons = new QHBoxLayout;
    PlotBtn = new QPushButton(QStringLiteral("Plot"), plot);
    DontPlotBtn = new QPushButton(QStringLiteral("Don't Plot"), plot);
    plotButtons->addWidget(PlotBtn);
    plotButtons->addWidget(DontPlotBtn);
    plotButtons->addStretch(1);
    plotGrid->addLayout(plotButtons, 3, 0, 1, 6);
    auto* plotNote = new QLabel(QStringLiteral("Codes and indexes are listed once the SPS data is loaded."), plot);
    plotNote->setEnabled(false);
    plotGrid->addWidget(plotNote, 4, 0, 1, 6);
    connect(PlotBtn, &QPushButton::clicked, this, [this] { PlotBtnClick(true); });
    connect(DontPlotBtn, &QPushButton::clicked, this, [this] { PlotBtnClick(false); });

    grid->addWidget(colours, 0, 0);
    grid->addWidget(indexBox, 0, 1, 2, 1);
    grid->addWidget(killed, 1, 0);
    grid->addWidget(plot, 0, 2, 2, 1);
    grid->setColumnStretch(2, 1);
}

void TSetup::StationListPressed(int list) {
    // Remembers the list for PlotBtnClick, as pressing a button says nothing about which list is
    // meant. Clearing the other five keeps selected rows in one list at a time.
    lastPressedList_ = list;
    for (int i = 0; i < static_cast<int>(StationLists.size()); ++i) {
        if (i == list) continue;
        StationLists[static_cast<std::size_t>(i)]->clearSelection();
        // NoUpdate moves the current item without touching the selection.
        StationLists[static_cast<std::size_t>(i)]->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    }
}

bool TSetup::IndexSwitch(int station, int index) const {
    // An unknown station or an index outside 1 to MAX_STATION_INDEXES has no switch and counts as
    // plotted, so callers need no range check of their own.
    if (station < 0 || station >= STATION_COUNT || index < 1 || index > App::MAX_STATION_INDEXES) return true;
    return indexSwitches_[static_cast<std::size_t>(station)][static_cast<std::size_t>(index - 1)];
}

void TSetup::RepaintStationList(int list) {
    QListWidget* box = StationLists[static_cast<std::size_t>(list)];
    const int station = list % STATION_COUNT;
    for (int row = 0; row < box->count(); ++row) {
        // Code switches are asked for by row from 0, whereas IndexSwitch counts from 1, hence row
        // + 1. This works only while the rows keep the order in which they were filled.
        const bool draw = list < STATION_COUNT ? stationCodes_[static_cast<std::size_t>(station)].Switch(row)
                                               : IndexSwitch(station, row + 1);
        QListWidgetItem* item = box->item(row);
        // The bare caption is kept in UserRole at a row's first repaint and the shown text is
        // rebuilt from it each time. Without that, every repaint would add a further mark to the
        // text.
        QString text = item->data(Qt::UserRole).toString();
        if (text.isEmpty()) {
            text = item->text();
            item->setData(Qt::UserRole, text);
        }
        // Pads to eight characters so the marks line up: "KL" gets six spaces and then "Y" or "N".
        // A longer caption is not cut.
        item->setText(text.leftJustified(8, QLatin1Char(' ')) + (draw ? QStringLiteral("Y") : QStringLiteral("N")));
        item->setForeground(draw ? QColor(0, 128, 0) : QColor(Qt::red));
    }
}

void TSetup::PlotBtnClick(bool plot) {
    // Stays at -1 until a station list has been pressed, so the buttons do nothing before that.
    if (lastPressedList_ < 0) return;
    QListWidget* box = StationLists[static_cast<std::size_t>(lastPressedList_)];
    const int station = lastPressedList_ % STATION_COUNT;
    for (int row = 0; row < box->count(); ++row) {
        QListWidgetItem* item = box->item(row);
        if (!item->isSelected()) continue;
        // Deselecting does not move any rows, so the loop can go on by row number.
        // RepaintStationList then shows the new switches in one pass.
        item->setSelected(false);
        if (lastPressedList_ < STATION_COUNT)
            stationCodes_[static_cast<std::size_t>(station)].SetSwitch(row, plot);
        else if (row < App::MAX_STATION_INDEXES)
            indexSwitches_[static_cast<std::size_t>(station)][static_cast<std::size_t>(row)] = plot;
    }
    RepaintStationList(lastPressedList_);
    box->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    emit stationSwitchesChanged();
}

void TSetup::ClearStationCodes() {
    // Index switches are left alone, and the list widgets keep their old rows until
    // FillStationLists runs at the end of the load.
    for (App::StationCodeList& codes : stationCodes_) codes.Clear();
}

void TSetup::CollectCodes(int kind, const Domain::SPS::TLineData& line) {
    // Turns the file kind into a station number; lines of other kinds give -1 and are ignored.
    const int station = kind == App::KIND_SOURCE ? 0 : kind == App::KIND_RECEIVER ? 1 : kind == App::KIND_AUXILIARY ? 2 : -1;
    if (station < 0) return;
    // The gathering is done by the App function of the same name, and a true result brings up the
    // message. The names below follow the station numbers.
    if (App::CollectCodes(line, stationCodes_[static_cast<std::size_t>(station)])) {
        const char* names[STATION_COUNT] = {"source", "receiver", "auxiliary"};
        Gui::ShowInformationMessage(std::string("More than ") + std::to_string(App::MAX_STATION_CODES) +
                                    " point codes in the " + names[station] +
                                    " files: the further codes are not listed on the Stations page");
    }
}

// Call after the last CollectCodes of a load, since it copies the gathered codes into the widgets.
// Clearing a list also drops the captions kept with its items, so the repaint that follows stores
// them afresh.
void TSetup::FillStationLists(const std::array<int, 3>& maxIndexes) {
    for (int s = 0; s < STATION_COUNT; ++s) {
        QListWidget* codes = StationLists[static_cast<std::size_t>(s)];
        codes->clear();
        // Row order has to equal the order of Codes(), because the switches are read and set by
        // row.
        for (const std::string& code : stationCodes_[static_cast<std::size_t>(s)].Codes()) codes->addItem(Q(code));
        RepaintStationList(s);
        QListWidget* indexes = StationLists[static_cast<std::size_t>(s + STATION_COUNT)];
        indexes->clear();
        // Caps the rows at the number of switches held. A highest index of 3 gives rows for 1, 2
        // and 3, and 0 leaves the list empty.
        const int top = std::min(maxIndexes[static_cast<std::size_t>(s)], App::MAX_STATION_INDEXES);
        for (int n = 1; n <= top; ++n) indexes->addItem(Q(App::IndexCaption(n)));
        RepaintStationList(s + STATION_COUNT);
    }
}

void TSetup::IndexColourClick(int row) {
    // Also turns away the -1 that indexOfTopLevelItem gives for an item it does not find at the
    // top level.
    if (row < 0 || row >= App::SHOWN_INDEX_COLOURS) return;
    std::uint32_t colour = indexColours_[static_cast<std::size_t>(row)];
    // The dialog works on a local copy, so cancelling leaves both the stored colour and the cell
    // as they were.
    if (!Gui::ExecuteColourDialog(colour)) return;
    indexColours_[static_cast<std::size_t>(row)] = colour;
    IndexColourList->topLevelItem(row)->setData(1, SetupWidgets::ColourRole, colour);
}
