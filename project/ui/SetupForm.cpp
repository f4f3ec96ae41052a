// The Setup window itself: its tabs and buttons, the pages' content installed from outside, and the
// keys and clicks its lists pass through the event filter.
#include "project/ui/SetupForm.h"

#include "project/ui/SetupPageParts.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

// Builds the Setup window as a tab control above four buttons, and passes what the user does to
// the page methods or, through signals, to the outside. The constructor sets the index switches,
// adds the tabs in a fixed order and only then starts listening for tab changes. The QC and
// Geodetic tabs begin with a notice that SetPageContent swaps for a real widget. Showing the
// window or turning to the Format tab reruns the previews, while the event filter turns keys and
// clicks on the lists into page calls.
TSetup* SetupForm = nullptr;

namespace SetupPages {

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

QButtonGroup* RadioGroup(QObject* owner, QWidget* box, QBoxLayout* layout, std::initializer_list<const char*> captions) {
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* caption : captions) {
        auto* radio = new QRadioButton(QString::fromLatin1(caption), box);
        // Ids follow the caption order from 0, so for the map type "Relational" is 0 and
        // "Attribute" is 1, the value SetMapType tests for.
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    // Needs at least one caption, as button 0 is used without a test.
    group->button(0)->setChecked(true);
    return group;
}

}  // namespace SetupPages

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
        // The signal goes out before the window hides, so directly connected handlers finish while
        // it is still open.
        emit okClicked();
        hide();
    });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { emit applyClicked(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { emit cancelClicked(); });
    // Close only hides: no signal is sent and the controls keep what was typed, whereas Cancel
    // signals and leaves the window open.
    connect(CloseBtn, &QPushButton::clicked, this, [this] { hide(); });

    // Must come before BuildStationsPage, whose first repaint reads these switches; the member
    // starts as all false, which would mark index 1 with "N".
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
    // Tabs stand in the order they are added, so this call between the two placeholders puts its
    // page between QC and Geodetic.
    BuildCurrentPage();
    placeholder(QStringLiteral("Geodetic"),
                "The coordinate reference system of the project is chosen here once the geodetic database is open.");
    PageControl->setCurrentIndex(0);
    // Connected last because adding the first tab already changes the current one, and the handler
    // must not run over half-built pages.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* page = PageControl->currentWidget();
        // The headers are asked for before the previews run, so a directly connected handler can
        // deliver the records first.
        if (page == Page(QStringLiteral("Stations")) || page == Page(QStringLiteral("Format"))) emit headersRequested();
        if (page == Page(QStringLiteral("Format"))) RunPreviews();
    });
}

TSetup::~TSetup() {
    // Another window may have taken the global meanwhile; only the one it points to clears it.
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
    // Empties the layout but spares content itself, so installing the same widget twice is
    // harmless. Deleting a layout item does not delete its widget, hence the separate deleteLater.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != content) old->deleteLater();
        delete item;
    }
    content->setParent(page);
    layout->addWidget(content);
    // Changing a widget's parent hides it, so it has to be shown again.
    content->show();
}

void TSetup::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) openedAt_ = geometry();  // as the first show laid it out
    shown_ = true;
    // Reopening on the same tab sends no currentChanged, so the previews are rerun here as well.
    RunPreviews();
}

bool TSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        for (QTreeWidget* list : sortedLists_) {
            if (watched != list) continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F5) {
                // The tab index doubles as the file kind, which holds only while the data-file
                // pages are the first tabs, in the order of their kinds.
                const int tab = PageControl->currentIndex();
                if (tab >= 0 && tab < App::SPS_FILE_KIND_COUNT) FillFolderFileList(tab, true);
            } else if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
                list->selectAll();
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == IndexColourList->viewport()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Mouse events reach the viewport, whose coordinates itemAt expects. Returning true keeps
        // the list from handling the press; a press below the last row goes on as usual.
        if (QTreeWidgetItem* item = IndexColourList->itemAt(press->position().toPoint())) {
            IndexColourClick(IndexColourList->indexOfTopLevelItem(item));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Not consumed: the other lists are cleared first, then the pressed list makes its own
        // selection.
        for (std::size_t i = 0; i < StationLists.size(); ++i)
            if (StationLists[i] && watched == StationLists[i]->viewport()) StationListPressed(static_cast<int>(i));
    }
    return QMainWindow::eventFilter(watched, event);
}
