#include "project/ui/SetupForm.h"

#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "gui/ColourDialog.h"
#include "gui/ColourKey.h"
#include "gui/ControlUtils.h"
#include "gui/DialogUtils.h"
#include "gui/FormUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/RangeDialog.h"
#include "gui/canvas/GraphicsUtils.h"
#include "project/OpenProjectState.h"
#include "project/VelmorDefinitions.h"
#include "project/ui/SetupWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

TSetup* SetupForm = nullptr;

namespace {

constexpr int STATION_COUNT = 3;

// The Stations page's swatches, in the order of TSetup::StationSwatches.
struct StationColour {
    const char* Caption;
    std::uint32_t proj_parms_struct::*Member;
};
constexpr StationColour StationColours[10] = {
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
// Red, lime, 0x00C08000, killed 0x008000FF, silver, blue, fuchsia, black; active ones white.
constexpr std::uint32_t StationDesignColours[10] = {0x0000FF, 0xFFFFFF, 0x00FF00, 0xFFFFFF, 0xC08000,
                                                    0x8000FF, 0xC0C0C0, 0xFF0000, 0xFF00FF, 0x000000};

struct ScanFlag {
    const char* Caption;
    bool proj_parms_struct::*Member;
};
constexpr ScanFlag ScanFlagsTable[20] = {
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
enum ScanFlagIndex { SCAN_RELATIONAL = 2, SCAN_INTEGRITY = 3, SCAN_FORMAT = 13, SCAN_DATA_RECORDS = 15 };

constexpr const char* CompareSeriesNames[NUM_MAP_COMPARE_SERIES] = {
    "Radial", "Crossline", "Inline", "Bearing", "Static Correction", "Point Depth", "Seismic Datum",
    "Uphole Time", "Water Depth", "Surface Elevation"};
constexpr const char* ShowAttributeNames[NUM_MAP_SHOW_ATTRIBUTES] = {"Source", "Receiver", "Auxiliary",
                                                                    "Intersection"};
constexpr const char* ScanAttributeNames[NUM_SCAN_ATTRIBUTES] = {
    "Easting", "Northing", "Static Correction", "Point Depth", "Seismic Datum", "Uphole Time", "Water Depth",
    "Surface Elevation", "Day/Time"};

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

std::string RealText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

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

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << Q(line);
    return out.join(QLatin1Char('\n'));
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

// Radio buttons numbered from 0 in a group box, the first one chosen.
QButtonGroup* RadioGroup(QObject* owner, QWidget* box, QBoxLayout* layout, std::initializer_list<const char*> captions) {
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* caption : captions) {
        auto* radio = new QRadioButton(QString::fromLatin1(caption), box);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    return group;
}

}  // namespace

TSetup::TSetup(QWidget* parent) : QMainWindow(parent), opened_(std::make_unique<Opened>()) {
    setObjectName(QStringLiteral("Setup"));
    setWindowTitle(QStringLiteral("Velmor Setup"));
    resize(1220, 762);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    PageControl = new QTabWidget(central);
    PageControl->setUsesScrollButtons(false);
    layout->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), central);
    OKBtn->setToolTip(QStringLiteral("Save parameters, apply and close"));
    ApplyBtn = new QPushButton(QStringLiteral("Apply"), central);
    ApplyBtn->setToolTip(QStringLiteral("Save parameters and apply"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), central);
    CancelBtn->setToolTip(QStringLiteral("Revert to saved parameters"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), central);
    for (QPushButton* b : {OKBtn, ApplyBtn, CancelBtn, CloseBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        emit okClicked();
        hide();
    });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { emit applyClicked(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { emit cancelClicked(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { hide(); });

    for (auto& switches : indexSwitches_) switches.fill(true);
    BuildFilePages();
    BuildMapPage();
    BuildStationsPage();
    BuildColourKeysPage();
    BuildScanPage();
    BuildFormatPage();
    // Until their own frames are installed (SetPageContent) the two pages say what belongs there.
    auto placeholder = [this](const QString& caption, const char* text) {
        auto* layout = new QVBoxLayout(AddPage(caption));
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        layout->addWidget(label);
    };
    placeholder(QStringLiteral("QC"), "The QC settings of the project are edited here once the QC tool is available.");
    BuildCurrentPage();
    placeholder(QStringLiteral("Geodetic"),
                "The coordinate reference system of the project is chosen here once the geodetic database is open.");
    PageControl->setCurrentIndex(0);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* page = PageControl->currentWidget();
        if (page == Page(QStringLiteral("Stations")) || page == Page(QStringLiteral("Format"))) emit headersRequested();
        if (page == Page(QStringLiteral("Format"))) RunPreviews();
    });
}

TSetup::~TSetup() {
    if (SetupForm == this) SetupForm = nullptr;
}

QWidget* TSetup::AddPage(const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(caption);
    PageControl->addTab(page, caption);
    return page;
}

QWidget* TSetup::Page(const QString& caption) const {
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->tabText(i) == caption) return PageControl->widget(i);
    return nullptr;
}

void TSetup::SetPageContent(const QString& caption, QWidget* content) {
    QWidget* page = Page(caption);
    if (!page || !content) return;
    QLayout* layout = page->layout();
    if (!layout) layout = new QVBoxLayout(page);
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != content) old->deleteLater();
        delete item;
    }
    content->setParent(page);
    layout->addWidget(content);
    content->show();
}

void TSetup::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) openedAt_ = geometry();  // as the first show laid it out
    shown_ = true;
    RunPreviews();
}

// --- Map page ---------------------------------------------------------------------------------------

void TSetup::BuildMapPage() {
    QWidget* page = AddPage(QStringLiteral("Map"));
    auto* grid = new QGridLayout(page);

    auto* typeBox = new QGroupBox(QStringLiteral("Map Type"), page);
    auto* typeLayout = new QVBoxLayout(typeBox);
    MapType = RadioGroup(this, typeBox, typeLayout, {"Relational", "Attribute"});
    connect(MapType, &QButtonGroup::idClicked, this, [this](int id) { SetMapType(id); });

    auto* attrBox = new QGroupBox(QStringLiteral("Attribute"), page);
    auto* attrLayout = new QVBoxLayout(attrBox);
    MapAttribute = new QComboBox(attrBox);
    for (const std::string& name : App::AttributeNames) MapAttribute->addItem(Q(name));
    MapAttribute->setEnabled(false);
    attrLayout->addWidget(MapAttribute);

    auto* infoBox = new QGroupBox(QStringLiteral("Display Information"), page);
    infoBox->setToolTip(QStringLiteral("Maximum 4"));
    auto* infoLayout = new QVBoxLayout(infoBox);
    for (int i = 0; i < NUM_MAP_INFO_ITEMS; ++i) {
        auto* box = new QCheckBox(Q(App::ShortSeriesNames[static_cast<std::size_t>(i)]), infoBox);
        MapInfoBoxes[static_cast<std::size_t>(i)] = box;
        infoLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, i] { ShowMapInfoClick(i); });
    }

    auto* compareBox = new QGroupBox(QStringLiteral("Compare Series"), page);
    compareBox->setToolTip(QStringLiteral("Maximum 4"));
    auto* compareLayout = new QVBoxLayout(compareBox);
    CompareList = new QListWidget(compareBox);
    for (const char* name : CompareSeriesNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), CompareList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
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
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
}

void TSetup::SetMapType(int type) {
    if (QAbstractButton* button = MapType->button(type)) button->setChecked(true);
    MapAttribute->setEnabled(type == 1);
}

void TSetup::ShowMapInfoClick(int box) {
    std::array<bool, NUM_MAP_INFO_ITEMS> checked{};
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
    for (int i = 0; i < 10; ++i) {
        colourGrid->addWidget(Label(StationColours[i].Caption, colours), i, 0);
        auto* swatch = new TColourSwatch(colours);
        swatch->setFixedSize(32, 18);
        swatch->SetBrushColour(StationDesignColours[i]);
        swatch->OnMouseDown = [this](TColourSwatch* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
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
    IndexColourList->setItemDelegateForColumn(1, new SetupWidgets::ColourCellDelegate(IndexColourList));
    IndexColourList->setColumnWidth(0, 70);
    for (int k = 0; k < App::SHOWN_INDEX_COLOURS; ++k) {
        indexColours_[static_cast<std::size_t>(k)] =
            Gui::BlendColour(0x000000FF, 0x00FF0000, static_cast<float>((k % 10) + 1) / 10.0f);
        auto* item = new QTreeWidgetItem(IndexColourList, {Q(App::IndexCaption(k + 1)), QString()});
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
            const int list = part * STATION_COUNT + s;
            auto* box = new QListWidget(plot);
            box->setSelectionMode(QAbstractItemView::ExtendedSelection);
            box->setMinimumWidth(70);
            if (part == 1) box->addItem(QStringLiteral("1"));
            box->viewport()->installEventFilter(this);
            box->setProperty("stationList", list);
            StationLists[static_cast<std::size_t>(list)] = box;
            plotGrid->addWidget(box, 2, 2 * s + part);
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

bool TSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        for (QTreeWidget* list : sortedLists_) {
            if (watched != list) continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F5) {
                const int tab = PageControl->currentIndex();
                if (tab >= 0 && tab < App::SPS_FILE_KIND_COUNT) FillFolderFileList(tab, true);
            } else if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
                list->selectAll();
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == IndexColourList->viewport()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = IndexColourList->itemAt(press->position().toPoint())) {
            IndexColourClick(IndexColourList->indexOfTopLevelItem(item));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (std::size_t i = 0; i < StationLists.size(); ++i)
            if (StationLists[i] && watched == StationLists[i]->viewport()) StationListPressed(static_cast<int>(i));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TSetup::StationListPressed(int list) {
    lastPressedList_ = list;
    for (int i = 0; i < static_cast<int>(StationLists.size()); ++i) {
        if (i == list) continue;
        StationLists[static_cast<std::size_t>(i)]->clearSelection();
        StationLists[static_cast<std::size_t>(i)]->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    }
}

bool TSetup::IndexSwitch(int station, int index) const {
    if (station < 0 || station >= STATION_COUNT || index < 1 || index > App::MAX_STATION_INDEXES) return true;
    return indexSwitches_[static_cast<std::size_t>(station)][static_cast<std::size_t>(index - 1)];
}

void TSetup::RepaintStationList(int list) {
    QListWidget* box = StationLists[static_cast<std::size_t>(list)];
    const int station = list % STATION_COUNT;
    for (int row = 0; row < box->count(); ++row) {
        const bool draw = list < STATION_COUNT ? stationCodes_[static_cast<std::size_t>(station)].Switch(row)
                                               : IndexSwitch(station, row + 1);
        QListWidgetItem* item = box->item(row);
        QString text = item->data(Qt::UserRole).toString();
        if (text.isEmpty()) {
            text = item->text();
            item->setData(Qt::UserRole, text);
        }
        item->setText(text.leftJustified(8, QLatin1Char(' ')) + (draw ? QStringLiteral("Y") : QStringLiteral("N")));
        item->setForeground(draw ? QColor(0, 128, 0) : QColor(Qt::red));
    }
}

void TSetup::PlotBtnClick(bool plot) {
    if (lastPressedList_ < 0) return;
    QListWidget* box = StationLists[static_cast<std::size_t>(lastPressedList_)];
    const int station = lastPressedList_ % STATION_COUNT;
    for (int row = 0; row < box->count(); ++row) {
        QListWidgetItem* item = box->item(row);
        if (!item->isSelected()) continue;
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
    for (App::StationCodeList& codes : stationCodes_) codes.Clear();
}

void TSetup::CollectCodes(int kind, const Domain::SPS::TLineData& line) {
    const int station = kind == App::KIND_SOURCE ? 0 : kind == App::KIND_RECEIVER ? 1 : kind == App::KIND_AUXILIARY ? 2 : -1;
    if (station < 0) return;
    if (App::CollectCodes(line, stationCodes_[static_cast<std::size_t>(station)])) {
        const char* names[STATION_COUNT] = {"source", "receiver", "auxiliary"};
        Gui::ShowInformationMessage(std::string("More than ") + std::to_string(App::MAX_STATION_CODES) +
                                    " point codes in the " + names[station] +
                                    " files: the further codes are not listed on the Stations page");
    }
}

void TSetup::FillStationLists(const std::array<int, 3>& maxIndexes) {
    for (int s = 0; s < STATION_COUNT; ++s) {
        QListWidget* codes = StationLists[static_cast<std::size_t>(s)];
        codes->clear();
        for (const std::string& code : stationCodes_[static_cast<std::size_t>(s)].Codes()) codes->addItem(Q(code));
        RepaintStationList(s);
        QListWidget* indexes = StationLists[static_cast<std::size_t>(s + STATION_COUNT)];
        indexes->clear();
        const int top = std::min(maxIndexes[static_cast<std::size_t>(s)], App::MAX_STATION_INDEXES);
        for (int n = 1; n <= top; ++n) indexes->addItem(Q(App::IndexCaption(n)));
        RepaintStationList(s + STATION_COUNT);
    }
}

void TSetup::IndexColourClick(int row) {
    if (row < 0 || row >= App::SHOWN_INDEX_COLOURS) return;
    std::uint32_t colour = indexColours_[static_cast<std::size_t>(row)];
    if (!Gui::ExecuteColourDialog(colour)) return;
    indexColours_[static_cast<std::size_t>(row)] = colour;
    IndexColourList->topLevelItem(row)->setData(1, SetupWidgets::ColourRole, colour);
}

void TSetup::SwatchEdit(TColourSwatch* swatch) {
    swatch->SetPenWidth(2);
    std::uint32_t colour = swatch->BrushColour();
    if (Gui::ExecuteColourDialog(colour)) swatch->SetBrushColour(colour);
    swatch->SetPenWidth(1);
}

namespace {
// One for the whole program, as a user copying between projects expects.
std::uint32_t ColourClipboard = 0;
std::array<std::uint32_t, NUM_COLOUR_KEY_ENTRIES> PaletteClipboard{};
}  // namespace

void TSetup::ColourPopup(TColourSwatch* swatch, const QPoint& at) {
    popupSwatch_ = swatch;
    QMenu menu(this);
    const bool onKeys = PageControl->currentWidget() == Page(QStringLiteral("Colour Keys"));
    menu.addAction(QStringLiteral("Edit Colour"), this, [this] {
        if (popupSwatch_) SwatchEdit(popupSwatch_);
    });
    if (onKeys) {
        menu.addAction(QStringLiteral("Copy Colour"), this, [this] { ColourClipboard = lastSwatchColour_; });
        menu.addAction(QStringLiteral("Paste Colour"), this, [this] {
            if (lastSwatch_) lastSwatch_->SetBrushColour(ColourClipboard);
        });
    }
    menu.addAction(QStringLiteral("Copy Palette"), this, [this] {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
            PaletteClipboard[static_cast<std::size_t>(e)] = Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->Swatch->BrushColour();
    });
    menu.addAction(QStringLiteral("Paste Palette"), this, [this] {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
            Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->Swatch->SetBrushColour(PaletteClipboard[static_cast<std::size_t>(e)]);
    });
    if (Gui::HasModalResponder()) {
        // Tests pick an item by name instead of a real pop-up loop.
        Gui::ModalQuestion question;
        question.Kind = Gui::ModalKind::List;
        question.Title = "Colour";
        for (QAction* action : menu.actions()) question.Buttons.push_back(S(action->text()));
        const Gui::ModalAnswer answer = Gui::AskModalResponder(question);
        if (answer.Result == 1 && !answer.Values.empty() && answer.Values[0] >= 0 &&
            answer.Values[0] < static_cast<int>(menu.actions().size()))
            menu.actions()[answer.Values[0]]->trigger();
        return;
    }
    menu.exec(at);
}

// --- Colour Keys page -------------------------------------------------------------------------------

void TSetup::BuildColourKeysPage() {
    QWidget* page = AddPage(QStringLiteral("Colour Keys"));
    auto* row = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(Label("Attribute:", page));
    ActiveKey = new QComboBox(page);
    for (const std::string& name : App::AttributeNames) ActiveKey->addItem(Q(name));
    left->addWidget(ActiveKey);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(Label("No. of keys:", page));
    NumColourKeys = new QLineEdit(QStringLiteral("20"), page);
    NumColourKeys->setValidator(new QIntValidator(0, 999, NumColourKeys));
    NumColourKeys->setMaximumWidth(50);
    countRow->addWidget(NumColourKeys);
    countRow->addStretch(1);
    left->addLayout(countRow);
    AttributePlotExceptions = new QCheckBox(QStringLiteral("Do not plot points outside this range"), page);
    left->addWidget(AttributePlotExceptions);
    InterpolateValuesBtn = new QPushButton(QStringLiteral("Interpolate Values"), page);
    InterpolateValuesBtn->setToolTip(QStringLiteral("Set first and last value before clicking"));
    InterpolateColoursBtn = new QPushButton(QStringLiteral("Interpolate Colours"), page);
    InterpolateColoursBtn->setToolTip(QStringLiteral("Set first and last colour before clicking"));
    AutoRangeBtn = new QPushButton(QStringLiteral("Auto Range"), page);
    AutoRangeBtn->setToolTip(QStringLiteral("Set first and last colour before clicking"));
    // The map's handler ranges the keys over the loaded data; without it the button has nothing to do.
    AutoRangeBtn->setEnabled(false);
    for (QPushButton* b : {InterpolateValuesBtn, InterpolateColoursBtn, AutoRangeBtn}) left->addWidget(b);
    const char* rangeKinds[4] = {"Source", "Receiver", "Auxiliary", "Intersections"};
    for (int i = 0; i < 4; ++i) {
        AutoRangeKinds[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(rangeKinds[i]), page);
        left->addWidget(AutoRangeKinds[static_cast<std::size_t>(i)]);
    }
    left->addStretch(1);
    row->addLayout(left);

    auto* panels = new QWidget(page);
    panels->setFixedSize(230, 400);
    for (int a = 0; a < NUM_COLOUR_KEYS; ++a) {
        auto* panel = new QGroupBox(panels);
        panel->setGeometry(0, 0, 220, 396);
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e) {
            auto* key = new TColourKey(panel, e, panel, 14 + 39 * (e % 10), 15 + 110 * (e / 10), 15, true,
                                       [this](TColourSwatch* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                                           lastSwatch_ = sender;
                                           lastSwatchColour_ = sender->BrushColour();
                                           if (button == Qt::LeftButton)
                                               SwatchEdit(sender);
                                           else
                                               ColourPopup(sender, sender->mapToGlobal(QPoint(x, y)));
                                       });
            key->SetColourAndValue(Gui::RampColour(e), 0.0f);
            Keys[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)] = key;
        }
        panel->setVisible(a == 0);
        KeyPanels[static_cast<std::size_t>(a)] = panel;
    }
    keyCounts_.fill(NUM_COLOUR_KEY_ENTRIES);
    row->addWidget(panels, 0, Qt::AlignTop);
    row->addStretch(1);

    connect(ActiveKey, &QComboBox::activated, this, [this](int) { ActiveKeyClick(); });
    connect(NumColourKeys, &QLineEdit::textChanged, this, [this] { NumColourKeysChange(); });
    connect(InterpolateValuesBtn, &QPushButton::clicked, this, [this] { AutoFillValuesClick(); });
    connect(AutoRangeBtn, &QPushButton::clicked, this, [this] {
        if (autoRange_) autoRange_();
    });
    connect(InterpolateColoursBtn, &QPushButton::clicked, this, [this] { AutoFillColoursClick(); });
}

void TSetup::SetAutoRangeHandler(std::function<void()> handler) {
    autoRange_ = std::move(handler);
    AutoRangeBtn->setEnabled(static_cast<bool>(autoRange_));
}

void TSetup::ActiveKeyClick() {
    for (QWidget* panel : KeyPanels) panel->hide();
    activeKey_ = std::clamp(ActiveKey->currentIndex(), 0, NUM_COLOUR_KEYS - 1);
    KeyPanels[static_cast<std::size_t>(activeKey_)]->show();
    const QString count = QString::number(keyCounts_[static_cast<std::size_t>(activeKey_)]);
    if (NumColourKeys->text() == count)
        ShowKeyEntries();
    else
        NumColourKeys->setText(count);
}

void TSetup::NumColourKeysChange() {
    const std::string text = S(NumColourKeys->text());
    if (!App::IsValidKeyCount(text)) {
        NumColourKeys->setText(QStringLiteral("20"));  // runs this again with a valid count
        return;
    }
    keyCounts_[static_cast<std::size_t>(activeKey_)] = App::KeyCountFromText(text);
    ShowKeyEntries();
}

void TSetup::ShowKeyEntries() {
    const int count = keyCounts_[static_cast<std::size_t>(activeKey_)];
    for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
        Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->SetVisible(e < count);
}

void TSetup::InterpolateKeyValues(int first, int last, double startValue, double endValue) {
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    const int step = first <= last ? 1 : -1;
    for (int k = first;; k += step) {
        if (k >= 1 && k <= NUM_COLOUR_KEY_ENTRIES) {
            const double value = App::InterpolateKeyValue(k, first, last, startValue, endValue);
            keys[static_cast<std::size_t>(k - 1)]->ValueEdit->setText(Q(TColourKey::FormatKeyValue(static_cast<float>(value))));
            keys[static_cast<std::size_t>(k - 1)]->ValueEditChange();
        }
        if (k == last) break;
    }
}

void TSetup::AutoFillValuesClick() {
    int from = 1;
    int to = keyCounts_[static_cast<std::size_t>(activeKey_)];
    if (!Gui::ShowSetRangeDialog("Auto Fill Values", "Key Range:", "From", "To", from, to)) return;
    if (from < 1 || from > NUM_COLOUR_KEY_ENTRIES || to < 1 || to > NUM_COLOUR_KEY_ENTRIES) return;
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    InterpolateKeyValues(from, to, keys[static_cast<std::size_t>(from - 1)]->Value, keys[static_cast<std::size_t>(to - 1)]->Value);
}

void TSetup::AutoFillColoursClick() {
    int from = 1;
    int to = keyCounts_[static_cast<std::size_t>(activeKey_)];
    if (!Gui::ShowSetRangeDialog("Auto Fill Colours", "Key Range:", "From", "To", from, to)) return;
    if (from < 1 || from > NUM_COLOUR_KEY_ENTRIES || to < 1 || to > NUM_COLOUR_KEY_ENTRIES) return;
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    const std::uint32_t a = keys[static_cast<std::size_t>(from - 1)]->Swatch->BrushColour();
    const std::uint32_t b = keys[static_cast<std::size_t>(to - 1)]->Swatch->BrushColour();
    const int step = from <= to ? 1 : -1;
    for (int k = from;; k += step) {
        const auto t = static_cast<float>(App::InterpolationFraction(k, from, to));
        keys[static_cast<std::size_t>(k - 1)]->Swatch->SetBrushColour(Gui::BlendColour(a, b, t));
        if (k == to) break;
    }
}

// --- Scan page --------------------------------------------------------------------------------------

void TSetup::BuildScanPage() {
    QWidget* page = AddPage(QStringLiteral("Scan"));
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < 20; ++i) {
        ScanFlags[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(ScanFlagsTable[i].Caption), page);
        ScanFlags[static_cast<std::size_t>(i)]->setChecked(true);
    }
    auto* top = new QGroupBox(page);
    auto* topLayout = new QVBoxLayout(top);
    for (int i : {0, 1, 2, 3}) topLayout->addWidget(ScanFlags[static_cast<std::size_t>(i)]);

    ScanIntegrityPanel = new QGroupBox(page);
    auto* integrity = new QVBoxLayout(ScanIntegrityPanel);
    for (int i : {6, 10, 9, 5, 7, 11, 8, 4, 12}) integrity->addWidget(ScanFlags[static_cast<std::size_t>(i)]);

    ScanFormatPanel = new QGroupBox(page);
    auto* format = new QGridLayout(ScanFormatPanel);
    format->addWidget(ScanFlags[SCAN_DATA_RECORDS], 0, 0);
    int r = 1;
    for (int i : {14, 16, 17, 18, 19}) format->addWidget(ScanFlags[static_cast<std::size_t>(i)], r++, 0);
    format->addWidget(Label("Atttributes:", ScanFormatPanel), 0, 1);
    ScanList = new QListWidget(ScanFormatPanel);
    ScanList->setFlow(QListView::TopToBottom);
    for (const char* name : ScanAttributeNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), ScanList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Every attribute in view at once: nine rows and the frame.
    ScanList->setMinimumHeight(9 * ScanList->sizeHintForRow(0) + 2 * ScanList->frameWidth() + 4);
    format->addWidget(ScanList, 1, 1, 5, 1);
    const QString hint = QStringLiteral("Case sensivity, blank attribute fields and literal parameter descriptions");
    for (int i : {16, 18, 19}) ScanFlags[static_cast<std::size_t>(i)]->setToolTip(hint);

    RelationPanel = new QGroupBox(page);
    auto* relation = new QVBoxLayout(RelationPanel);
    CountShotGathers = new QCheckBox(QStringLiteral("Count shot gathers"), RelationPanel);
    CountRcvrGathers = new QCheckBox(QStringLiteral("Count receiver gathers"), RelationPanel);
    RelationalStats = new QCheckBox(QStringLiteral("Relational statistics"), RelationPanel);
    for (QCheckBox* b : {CountShotGathers, CountRcvrGathers, RelationalStats}) relation->addWidget(b);
    ScanFlags[SCAN_RELATIONAL]->setChecked(true);

    auto* reportRow = new QHBoxLayout;
    reportRow->addWidget(Label("Report File:", page));
    ReportFile = new QLineEdit(page);
    reportRow->addWidget(ReportFile, 1);
    ViewReportBtn = new QPushButton(QStringLiteral("View"), page);
    ReportBrowseBtn = new QPushButton(QStringLiteral("Browse"), page);
    reportRow->addWidget(ViewReportBtn);
    reportRow->addWidget(ReportBrowseBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(top);
    left->addWidget(ScanIntegrityPanel);
    left->addWidget(ScanFlags[SCAN_FORMAT]);
    left->addWidget(ScanFormatPanel);
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(RelationPanel);
    right->addStretch(1);
    grid->addLayout(right, 0, 1);
    grid->addLayout(reportRow, 1, 0, 1, 2);
    grid->setColumnStretch(2, 1);

    // A collapsed group keeps its place at 1 pixel, as the page was designed.
    connect(ScanFlags[SCAN_INTEGRITY], &QCheckBox::toggled, this, [this](bool on) {
        ScanIntegrityPanel->setMaximumHeight(on ? QWIDGETSIZE_MAX : 1);
    });
    connect(ScanFlags[SCAN_FORMAT], &QCheckBox::toggled, this, [this](bool on) {
        ScanFormatPanel->setMaximumHeight(on ? QWIDGETSIZE_MAX : 1);
    });
    connect(ScanFlags[SCAN_DATA_RECORDS], &QCheckBox::toggled, this, [this](bool on) { ScanList->setVisible(on); });
    connect(ScanFlags[SCAN_RELATIONAL], &QCheckBox::toggled, this, [this](bool on) { RelationPanel->setVisible(on); });
    connect(ReportBrowseBtn, &QPushButton::clicked, this, [this] { ReportFileBrowseClick(); });
    connect(ViewReportBtn, &QPushButton::clicked, this, [this] { ViewReportClick(); });
}

void TSetup::ReportFileBrowseClick() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QStringLiteral("Open Report File"));
    const char* filter = "Text files (*.txt)|*.txt|Comma separated files (*.csv)|*.csv|All files (*.*)|*.*";
    dialog.setNameFilters(Gui::ToNameFilters(filter));
    dialog.setProperty("filterText", QString::fromLatin1(filter));
    // The report's own folder, when it exists, is where the user looks for it again.
    const std::string report = App::ResolveProjectPath(projectFilePath_, Utils::Trim(S(ReportFile->text())));
    Gui::SetFileDialogFolder(dialog, report, projectDir_);
    std::string chosen;
    if (Gui::RunFileDialog(dialog, chosen)) ReportFile->setText(Q(chosen));
}

void TSetup::ViewReportClick() {
    const std::string path = App::ResolveProjectPath(projectFilePath_, Utils::Trim(S(ReportFile->text())));
    auto* view = new TLogView(this, path, true, false, true);
    view->setWindowTitle(Q("Format Compliance and Record Integrity: " + S(ReportFile->text())));
    view->show();
}

// --- Format page ------------------------------------------------------------------------------------

void TSetup::BuildFormatPage() {
    QWidget* page = AddPage(QStringLiteral("Format"));
    auto* layout = new QVBoxLayout(page);
    auto* h31Row = new QHBoxLayout;
    h31Row->addWidget(Label("Line Num Format (H31):", page));
    H31 = new QLineEdit(page);
    H31->setReadOnly(true);
    H31->setFocusPolicy(Qt::NoFocus);
    H31->setStyleSheet(QStringLiteral("background: #e8e8e8; font-family: monospace;"));
    h31Row->addWidget(H31, 1);
    layout->addLayout(h31Row);

    auto number = [](QWidget* parent, int maxLength) {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(maxLength);
        edit->setMaximumWidth(60);
        return edit;
    };
    auto record = [this](QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setStyleSheet(QStringLiteral("background: #e8e8e8; font-family: monospace;"));
        edit->setMinimumWidth(640);
        edit->installEventFilter(this);
        return edit;
    };
    auto preview = [](QWidget* parent) {
        auto* label = new QLabel(parent);
        label->setMinimumWidth(120);
        label->setStyleSheet(QStringLiteral("font-family: monospace; color: navy;"));
        return label;
    };

    // "from col:", "length:" and the preview of one field, on a row of a group.
    auto columnRow = [&](QGroupBox* group, QGridLayout* grid, int row, const char* caption, QLineEdit*& col,
                         QLineEdit*& len, QLabel*& label) {
        grid->addWidget(Label(caption, group), row, 0);
        col = number(group, 2);
        grid->addWidget(col, row, 1);
        grid->addWidget(Label("length:", group), row, 2);
        len = number(group, 2);
        grid->addWidget(len, row, 3);
        label = preview(group);
        grid->addWidget(label, row, 4);
    };
    auto numberRow = [&](QGroupBox* group, QGridLayout* grid, int row, int column, const char* caption, QLineEdit*& edit) {
        grid->addWidget(Label(caption, group), row, column);
        edit = number(group, 12);
        grid->addWidget(edit, row, column + 1);
    };
    auto recordRow = [&](QGroupBox* group, QGridLayout* grid, int row, QLineEdit*& edit, QLabel*& column) {
        grid->addWidget(Label("First Record:", group), row, 0);
        edit = record(group);
        grid->addWidget(edit, row, 1, 1, 5);
        column = new QLabel(QStringLiteral("Col:"), group);
        column->setMinimumWidth(60);
        grid->addWidget(column, row, 6);
        grid->setColumnStretch(5, 1);
    };

    auto* source = new QGroupBox(QStringLiteral("Source Records"), page);
    auto* sg = new QGridLayout(source);
    columnRow(source, sg, 0, "Line no. from col:", SLineCol, SLineLen, SLineLabel);
    columnRow(source, sg, 1, "Seq. no. from col:", SeqCol, SeqLen, SeqLabel);
    numberRow(source, sg, 2, 0, "Point no. inc:", SPInc);
    recordRow(source, sg, 3, SRecord1, SCol);

    auto* receiver = new QGroupBox(QStringLiteral("Receiver Records"), page);
    auto* rg = new QGridLayout(receiver);
    columnRow(receiver, rg, 0, "Line no. from col:", RLineCol, RLineLen, RLineLabel);
    numberRow(receiver, rg, 1, 0, "Line no. inc:", RLineInc);
    numberRow(receiver, rg, 1, 2, "Station no. inc:", RxInc);
    numberRow(receiver, rg, 2, 0, "No. components:", NumComponents);
    NumComponents->setMaxLength(2);
    recordRow(receiver, rg, 3, RRecord1, RCol);

    auto* aux = new QGroupBox(QStringLiteral("Auxiliary Records"), page);
    auto* ag = new QGridLayout(aux);
    columnRow(aux, ag, 0, "Line no. from col:", ALineCol, ALineLen, ALineLabel);
    recordRow(aux, ag, 1, ARecord1, ACol);

    layout->addWidget(source);
    layout->addWidget(receiver);
    layout->addWidget(aux);
    OverrideV2Cols = new QCheckBox(QStringLiteral("Override SPS format v2.1 line number columns"), page);
    TwoDigitPointIndex = new QCheckBox(QStringLiteral("Two digit point index (format v2.1)"), page);
    TwoDigitPointIndex->setToolTip(QStringLiteral("Format rev 2.1 only: S/R: col 23-24; X: col 37-38 & 79-80"));
    KeepLineName = new QCheckBox(QStringLiteral("Keep original line name when saving"), page);
    for (QCheckBox* b : {OverrideV2Cols, TwoDigitPointIndex, KeepLineName}) layout->addWidget(b);
    layout->addStretch(1);

    for (QLineEdit* e : {SLineCol, SLineLen, SeqCol, SeqLen, RLineCol, RLineLen, ALineCol, ALineLen})
        connect(e, &QLineEdit::textChanged, this, [this] { RunPreviews(); });
    for (auto [edit, label] : {std::pair{SRecord1, SCol}, std::pair{RRecord1, RCol}, std::pair{ARecord1, ACol}})
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit, label] { Record1Caret(edit, label); });
}

void TSetup::Record1Caret(QLineEdit* record, QLabel* column) {
    const int start = record->hasSelectedText() ? record->selectionStart() : record->cursorPosition();
    const int length = record->hasSelectedText() ? static_cast<int>(record->selectedText().size()) : 0;
    column->setText(QStringLiteral("Col: ") + QString::number(start + length + 1));
}

void TSetup::RunPreviews() {
    auto show = [](QLabel* label, const QLineEdit* record, const QLineEdit* col, const QLineEdit* len) {
        label->setText(Q(App::ColumnPreview(S(record->text()), Utils::GetControlInt(col, 0), Utils::GetControlInt(len, 0))));
    };
    show(RLineLabel, RRecord1, RLineCol, RLineLen);
    show(SLineLabel, SRecord1, SLineCol, SLineLen);
    show(SeqLabel, SRecord1, SeqCol, SeqLen);
    show(ALineLabel, ARecord1, ALineCol, ALineLen);
}

void TSetup::ShowFileHeaders(const App::file_headers& headers) {
    H31->setText(Q(headers.H31));
    SRecord1->setText(Q(headers.SRecord1));
    RRecord1->setText(Q(headers.RRecord1));
    ARecord1->setText(Q(headers.ARecord1));
    for (QLineEdit* e : {H31, SRecord1, RRecord1, ARecord1}) e->setCursorPosition(0);
    RunPreviews();
}

// --- Current page -----------------------------------------------------------------------------------

void TSetup::BuildCurrentPage() {
    QWidget* page = AddPage(QStringLiteral("Current"));
    auto* grid = new QGridLayout(page);
    CurrentFileList = new QTreeWidget(page);
    CurrentFileList->setColumnCount(2);
    CurrentFileList->setHeaderLabels({QStringLiteral("File name"), QStringLiteral("Status")});
    CurrentFileList->setColumnWidth(0, 350);
    CurrentFileList->setColumnWidth(1, 110);
    CurrentFileList->setRootIsDecorated(false);
    CurrentFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CurrentFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    CurrentFileList->setToolTip(QStringLiteral("Right click to view or remove files"));
    connect(CurrentFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("View"), this, [this] { CurrentFileViewClick(); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Remove Selected"), this, [this] { CurrentFileRemoveSelectedClick(); });
        menu.addAction(QStringLiteral("Remove All"), this, [this] { CurrentFileRemoveAllClick(); });
        menu.exec(CurrentFileList->viewport()->mapToGlobal(at));
    });
    grid->addWidget(CurrentFileList, 0, 0, 4, 1);
    CurrentFilesBtn = new QPushButton(QStringLiteral("Current files"), page);
    CurrentFilesBtn->setToolTip(QStringLiteral("Nortek V2"));
    connect(CurrentFilesBtn, &QPushButton::clicked, this, [this] { CurrentFilesBtnClick(); });

    auto* plot = new QGroupBox(QStringLiteral("Plot"), page);
    auto* pg = new QGridLayout(plot);
    pg->addWidget(Label("Arrow scale:", plot), 0, 0);
    CurrentArrowScale = new QComboBox(plot);
    for (int i = 1; i <= 20; ++i) CurrentArrowScale->addItem(QString::number(i));
    pg->addWidget(CurrentArrowScale, 0, 1);
    pg->addWidget(Label("Arrow interval:", plot), 1, 0);
    CurrentArrowInterval = new QLineEdit(plot);
    CurrentArrowInterval->setValidator(new QIntValidator(0, 1000000000, CurrentArrowInterval));
    pg->addWidget(CurrentArrowInterval, 1, 1);

    auto* formatBox = new QGroupBox(QStringLiteral("File Format"), page);
    auto* fl = new QHBoxLayout(formatBox);
    CurrentFileFormatGroup = RadioGroup(this, formatBox, fl, {"Nortek V1", "Nortek RFC4180 csv"});

    // Not shown: its columns are kept with the project for files of a user-defined layout.
    auto* user = new QGroupBox(QStringLiteral("User Defined Format"), page);
    auto* ug = new QGridLayout(user);
    auto field = [user, ug](const char* caption, const char* hint, int row) {
        ug->addWidget(Label(caption, user), row, 0);
        auto* edit = new QLineEdit(user);
        edit->setToolTip(QString::fromLatin1(hint));
        ug->addWidget(edit, row, 1);
        return edit;
    };
    CurrentFileColLat = field("Latitude:", "Latitude column no.", 0);
    CurrentFileColLon = field("Longitude:", "Longitude column no.", 1);
    CurrentFileColVel = field("Speed:", "Speed column no.", 2);
    CurrentFileColDir = field("Direction:", "Direction column no.", 3);
    CurrentFileFirstRecord = field("First data record:", "First record number no. to read", 4);
    auto* description = new QPlainTextEdit(user);
    description->setReadOnly(true);
    description->setPlainText(QStringLiteral("File must contain comma separated values\nLatitude, longitude and "
                                             "direction are in decimal degrees.\nSpeed is in knots"));
    ug->addWidget(description, 5, 0, 1, 2);
    user->hide();

    grid->addWidget(CurrentFilesBtn, 0, 1, Qt::AlignTop);
    grid->addWidget(plot, 1, 1);
    grid->addWidget(formatBox, 2, 1);
    grid->addWidget(user, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);
}

void TSetup::FillCurrentFileList() {
    CurrentFileList->clear();
    for (const Domain::current_file_struct& file : currentFiles_)
        new QTreeWidgetItem(CurrentFileList, {Q(file.name), Q(App::CurrentStatusName(file.status))});
    const current_parms_struct& c = opened_->Parms.Current;
    CurrentArrowScale->setCurrentIndex(std::clamp(c.ArrowScale, 0, CurrentArrowScale->count() - 1));
    CurrentArrowInterval->setText(QString::number(c.ArrowInterval));
    if (QAbstractButton* b = CurrentFileFormatGroup->button(c.FileFormat)) b->setChecked(true);
    CurrentFileFirstRecord->setText(QString::number(c.FileFirstRecord));
    CurrentFileColLat->setText(QString::number(c.FileColLat));
    CurrentFileColLon->setText(QString::number(c.FileColLon));
    CurrentFileColVel->setText(QString::number(c.FileColVel));
    CurrentFileColDir->setText(QString::number(c.FileColDir));
}

void TSetup::CurrentFilesBtnClick() {
    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Select Current Files"));
    Gui::SetFileDialogFolder(dialog, "", projectDir_);
    std::vector<std::string> chosen;
    if (!SetupWidgets::ChooseFiles(dialog, chosen)) return;
    if (!currentFiles_.empty() &&
        Gui::ShowInformationMessage("Replace existing file selection?\n\n (No to add to existing)", Gui::MB_YESNO) ==
            Gui::IDYES)
        currentFiles_.clear();
    std::vector<Domain::current_file_struct> entries;
    for (const std::string& path : chosen) entries.emplace_back(path);
    App::MergeCurrentFiles(currentFiles_, entries);
    // The page's settings stay as the user set them; only the list is refreshed.
    CurrentFileList->clear();
    for (const Domain::current_file_struct& file : currentFiles_)
        new QTreeWidgetItem(CurrentFileList, {Q(file.name), Q(App::CurrentStatusName(file.status))});
}

void TSetup::CurrentFileViewClick() {
    QTreeWidgetItem* item = CurrentFileList->currentItem();
    if (!item) return;
    const int row = CurrentFileList->indexOfTopLevelItem(item);
    if (row < 0 || row >= static_cast<int>(currentFiles_.size())) return;
    auto* view = new TLogView(this);
    view->setWindowTitle(Q(currentFiles_[static_cast<std::size_t>(row)].path));
    view->OpenFile(currentFiles_[static_cast<std::size_t>(row)].path);
    view->show();
}

void TSetup::CurrentFileRemoveSelectedClick() {
    std::vector<int> rows;
    for (int row = CurrentFileList->topLevelItemCount() - 1; row >= 0; --row) {
        if (!CurrentFileList->topLevelItem(row)->isSelected()) continue;
        rows.push_back(row);
        delete CurrentFileList->takeTopLevelItem(row);
    }
    App::RemoveCurrentFiles(currentFiles_, rows);
}

void TSetup::CurrentFileRemoveAllClick() {
    CurrentFileList->clear();
    currentFiles_.clear();
}

// --- the project round trip -------------------------------------------------------------------------

void TSetup::LoadFromProject(const proj_parms_struct& parms) {
    Opened& o = *opened_;
    o = Opened{};
    o.Parms = parms;
    projectFilePath_ = explicitProjectFile_.empty() ? App::ProjectState().ProjectFilePath : explicitProjectFile_;
    projectDir_ = App::ResolveProjectPath(projectFilePath_, parms.DIR);

    LoadFilePages(parms);

    // A window the user has open stays where the user put it (Apply reopens the project).
    const win_parms_struct& place = parms.Setup_Window;
    if (!isVisible() && parms.Version > App::SETUP_PLACEMENT_VERSION && place.Width > 0 && place.Height > 0)
        Gui::PlaceWindow(this, place);
    openedAt_ = geometry();

    // Map
    SetMapType(std::clamp(parms.Map_Type, 0, 1));
    MapAttribute->setCurrentIndex(std::clamp(parms.Map_Attr, 0, MapAttribute->count() - 1));
    for (std::size_t i = 0; i < MapInfoBoxes.size(); ++i) MapInfoBoxes[i]->setChecked(parms.Map_Info_Selected[i]);
    for (int i = 0; i < NUM_MAP_COMPARE_SERIES; ++i)
        CompareList->item(i)->setCheckState(parms.Map_Compare_Series[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    for (std::size_t i = 0; i < ShowAttributes.size(); ++i) ShowAttributes[i]->setChecked(parms.Map_Show_Attribute[i]);

    // Stations
    for (std::size_t i = 0; i < StationSwatches.size(); ++i) StationSwatches[i]->SetBrushColour(parms.*StationColours[i].Member);
    UseIndexColours->setChecked(parms.Use_Index_Colours);
    for (int k = 0; k < App::SHOWN_INDEX_COLOURS; ++k) {
        const std::uint32_t colour = App::OpenedIndexColour(parms.Index_Colour[static_cast<std::size_t>(k)]);
        indexColours_[static_cast<std::size_t>(k)] = colour;
        o.IndexColours[static_cast<std::size_t>(k)] = colour;
        IndexColourList->topLevelItem(k)->setData(1, SetupWidgets::ColourRole, colour);
    }
    KilledInstrumentCodes->setPlainText(JoinLines(parms.Killed_Codes));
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
            o.KeyTexts[static_cast<std::size_t>(a)][static_cast<std::size_t>(e)] = S(key->ValueEdit->text());
        }
        const std::int32_t count = parms.Num_Colour_Keys[static_cast<std::size_t>(a)];
        keyCounts_[static_cast<std::size_t>(a)] = count >= 1 && count <= NUM_COLOUR_KEY_ENTRIES ? count : NUM_COLOUR_KEY_ENTRIES;
    }
    o.KeyCounts = keyCounts_;
    AttributePlotExceptions->setChecked(parms.Attribute_Plot_Exceptions);
    ActiveKey->setCurrentIndex(std::clamp(parms.Active_Key_Num, 0, NUM_COLOUR_KEYS - 1));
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
    o.SPInc = S(SPInc->text());
    o.RLineInc = S(RLineInc->text());
    o.RxInc = S(RxInc->text());
    SLineCol->setText(QString::number(parms.Sline_Col));
    SLineLen->setText(QString::number(parms.Sline_Len));
    SeqCol->setText(QString::number(parms.Seq_Col));
    SeqLen->setText(QString::number(parms.Seq_Len));
    RLineCol->setText(QString::number(parms.Rline_Col));
    RLineLen->setText(QString::number(parms.Rline_Len));
    ALineCol->setText(QString::number(parms.Aline_Col));
    ALineLen->setText(QString::number(parms.Aline_Len));
    NumComponents->setText(QString::number(App::ClampComponentCount(parms.Num_Components)));
    o.NumComponents = S(NumComponents->text());

    // Current
    currentFiles_ = parms.Current.Files;
    FillCurrentFileList();
}

void TSetup::StoreToProject(proj_parms_struct& parms) const {
    const Opened& o = *opened_;
    StoreFilePages(parms);

    // Stored once the window was shown and moved or resized since the project was opened; else the
    // project keeps what it held.
    const bool moved = shown_ && geometry() != openedAt_;
    parms.Setup_Window = moved ? Gui::WindowPlacement(this, o.Parms.Setup_Window) : o.Parms.Setup_Window;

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
            v.Value = text == o.KeyTexts[a][e] ? o.Parms.Colour_Key_Values[a][e].Value : std::strtod(text.c_str(), nullptr);
        }
        parms.Num_Colour_Keys[a] = keyCounts_[a] == o.KeyCounts[a] ? o.Parms.Num_Colour_Keys[a] : keyCounts_[a];
    }
    parms.Attribute_Plot_Exceptions = AttributePlotExceptions->isChecked();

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
    parms.Num_Components = S(NumComponents->text()) == o.NumComponents ? o.Parms.Num_Components
                                                                       : Utils::GetControlInt(NumComponents, 0);

    current_parms_struct& c = parms.Current;
    c.Files = currentFiles_;
    c.ArrowScale = CurrentArrowScale->currentIndex();
    c.ArrowInterval = Utils::GetControlInt(CurrentArrowInterval, 0);
    c.FileFormat = CurrentFileFormatGroup->checkedId() < 0 ? 0 : CurrentFileFormatGroup->checkedId();
    c.FileFirstRecord = Utils::GetControlInt(CurrentFileFirstRecord, 0);
    c.FileColLat = Utils::GetControlInt(CurrentFileColLat, 0);
    c.FileColLon = Utils::GetControlInt(CurrentFileColLon, 0);
    c.FileColVel = Utils::GetControlInt(CurrentFileColVel, 0);
    c.FileColDir = Utils::GetControlInt(CurrentFileColDir, 0);
}
