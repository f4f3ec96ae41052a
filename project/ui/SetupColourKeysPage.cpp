// The Setup window's Colour Keys page, and the colour swatches' editing and pop-up menu that the
// Stations page's swatches share.
#include "project/ui/SetupForm.h"

#include "gui/ColourDialog.h"
#include "gui/ColourKey.h"
#include "gui/ModalResponder.h"
#include "gui/RangeDialog.h"
#include "gui/canvas/GraphicsUtils.h"
#include "project/VelmorDefinitions.h"
#include "project/ui/SetupPageParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cstdint>

using namespace SetupPages;

// The thicker outline marks the swatch being edited while the dialog is open, and goes back to 1
// whether or not a colour was chosen. The swatch changes only when the dialog reports success.
void TSetup::SwatchEdit(TColourSwatch* swatch) {
    swatch->SetPenWidth(2);
    std::uint32_t colour = swatch->BrushColour();
    if (Gui::ExecuteColourDialog(colour)) swatch->SetBrushColour(colour);
    swatch->SetPenWidth(1);
}

namespace {
// One for the whole program, as a user copying between projects expects.
std::uint32_t ColourClipboard = 0;
// All zero until the first Copy Palette, so pasting before any copy sets every swatch of the
// active attribute to colour 0.
std::array<std::uint32_t, NUM_COLOUR_KEY_ENTRIES> PaletteClipboard{};
}  // namespace

// The items act on different state: Edit Colour on the swatch passed in, Copy and Paste Colour on
// the last swatch pressed on the Colour Keys page, and the palette items on the whole active
// attribute, whichever page the menu was opened from.
void TSetup::ColourPopup(TColourSwatch* swatch, const QPoint& at) {
    popupSwatch_ = swatch;
    QMenu menu(this);
    const bool onKeys = PageControl->currentWidget() == Page(QStringLiteral("Colour Keys"));
    menu.addAction(QStringLiteral("Edit Colour"), this, [this] {
        if (popupSwatch_) SwatchEdit(popupSwatch_);
    });
    if (onKeys) {
        // Copies the colour noted when the mouse was pressed on the swatch, not one read when the
        // item is chosen.
        menu.addAction(QStringLiteral("Copy Colour"), this, [this] { ColourClipboard = lastSwatchColour_; });
        menu.addAction(QStringLiteral("Paste Colour"), this, [this] {
            if (lastSwatch_) lastSwatch_->SetBrushColour(ColourClipboard);
        });
    }
    // Takes all entries, including those hidden by the current number of keys.
    menu.addAction(QStringLiteral("Copy Palette"), this, [this] {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
            PaletteClipboard[static_cast<std::size_t>(e)] = Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->Swatch->BrushColour();
    });
    // Only colours are pasted; the values of the keys stay. Hidden entries are overwritten too and
    // show their new colour once the number of keys is raised.
    menu.addAction(QStringLiteral("Paste Palette"), this, [this] {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
            Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->Swatch->SetBrushColour(PaletteClipboard[static_cast<std::size_t>(e)]);
    });
    if (Gui::HasModalResponder()) {
        // Tests pick an item by name instead of a real pop-up loop.
        Gui::ModalQuestion question;
        question.Kind = Gui::ModalKind::List;
        question.Title = "Colour";
        // Buttons follow the order of the menu's actions, so the answer's number is an index into
        // the same list.
        for (QAction* action : menu.actions()) question.Buttons.push_back(S(action->text()));
        const Gui::ModalAnswer answer = Gui::AskModalResponder(question);
        // Any other result, or a number outside the menu, triggers nothing.
        if (answer.Result == 1 && !answer.Values.empty() && answer.Values[0] >= 0 &&
            answer.Values[0] < static_cast<int>(menu.actions().size()))
            menu.actions()[answer.Values[0]]->trigger();
        return;
    }
    // The menu can live on the stack because exec returns only once it has closed, after the
    // chosen action has run.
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
    // This only limits what can be typed; NumColourKeysChange makes the final check on each change
    // of the text.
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
    // Every attribute has its own full set of keys, all built now in panels lying on top of each
    // other. Changing the attribute only shows another panel, so edits to the others are kept
    // without any copying.
    for (int a = 0; a < NUM_COLOUR_KEYS; ++a) {
        auto* panel = new QGroupBox(panels);
        panel->setGeometry(0, 0, 220, 396);
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e) {
            // Ten entries fill a column, then the next column starts: entry 13 gets 14 + 39 * 3 =
            // 131 down and 15 + 110 * 1 = 125 across.
            auto* key = new TColourKey(panel, e, panel, 14 + 39 * (e % 10), 15 + 110 * (e / 10), 15, true,
                                       [this](TColourSwatch* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                                           // Noted before either branch runs, because the pop-up's
                                           // Copy Colour and Paste Colour use both. After a left
                                           // click the noted colour is the one from before the
                                           // edit.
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

    // Connected last, since the handlers index the keys and counts filled above. The activated
    // signal comes only from a user's choice, so code that sets the index itself must call
    // ActiveKeyClick.
    connect(ActiveKey, &QComboBox::activated, this, [this](int) { ActiveKeyClick(); });
    connect(NumColourKeys, &QLineEdit::textChanged, this, [this] { NumColourKeysChange(); });
    connect(InterpolateValuesBtn, &QPushButton::clicked, this, [this] { AutoFillValuesClick(); });
    connect(AutoRangeBtn, &QPushButton::clicked, this, [this] {
        if (autoRange_) autoRange_();
    });
    connect(InterpolateColoursBtn, &QPushButton::clicked, this, [this] { AutoFillColoursClick(); });
}

// An empty handler is allowed and disables the button again.
void TSetup::SetAutoRangeHandler(std::function<void()> handler) {
    autoRange_ = std::move(handler);
    AutoRangeBtn->setEnabled(static_cast<bool>(autoRange_));
}

void TSetup::ActiveKeyClick() {
    for (QWidget* panel : KeyPanels) panel->hide();
    // The clamp turns the -1 of a combo box with no selection into the first attribute. The index
    // must be set before the count's text changes below, because that change runs
    // NumColourKeysChange, which stores the count under activeKey_.
    activeKey_ = std::clamp(ActiveKey->currentIndex(), 0, NUM_COLOUR_KEYS - 1);
    KeyPanels[static_cast<std::size_t>(activeKey_)]->show();
    const QString count = QString::number(keyCounts_[static_cast<std::size_t>(activeKey_)]);
    // Setting a line edit to the text it already shows sends no change signal, so with equal
    // counts the entries must be refreshed directly.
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
    // The count belongs to the active attribute alone; the others keep theirs until they are
    // chosen.
    keyCounts_[static_cast<std::size_t>(activeKey_)] = App::KeyCountFromText(text);
    ShowKeyEntries();
}

// With a count of 5, entries 0 to 4 show. Hidden entries keep their colour and value, so raising
// the count brings them back unchanged.
void TSetup::ShowKeyEntries() {
    const int count = keyCounts_[static_cast<std::size_t>(activeKey_)];
    for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e)
        Keys[static_cast<std::size_t>(activeKey_)][static_cast<std::size_t>(e)]->SetVisible(e < count);
}

// Keys are numbered from 1 here, so key k is entry k - 1. Both ends are included and the range may
// run backwards: 5 to 2 visits 5, 4, 3, 2. Keys outside the table are skipped, yet the values of
// the others are still worked out over the whole range.
void TSetup::InterpolateKeyValues(int first, int last, double startValue, double endValue) {
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    const int step = first <= last ? 1 : -1;
    for (int k = first;; k += step) {
        if (k >= 1 && k <= NUM_COLOUR_KEY_ENTRIES) {
            const double value = App::InterpolateKeyValue(k, first, last, startValue, endValue);
            keys[static_cast<std::size_t>(k - 1)]->ValueEdit->setText(Q(TColourKey::FormatKeyValue(static_cast<float>(value))));
            keys[static_cast<std::size_t>(k - 1)]->ValueEditChange();
        }
        // Tested after the body, so a range of one key is handled once and the loop ends in either
        // direction.
        if (k == last) break;
    }
}

void TSetup::AutoFillValuesClick() {
    int from = 1;
    // The dialog offers all keys in use. With a count of 0, To starts at 0 and the check below
    // refuses it unless the user changes it.
    int to = keyCounts_[static_cast<std::size_t>(activeKey_)];
    if (!Gui::ShowSetRangeDialog("Auto Fill Values", "Key Range:", "From", "To", from, to)) return;
    // Checked against the whole table rather than the number of keys shown, so hidden keys can be
    // filled too. It also keeps the from - 1 and to - 1 indexes inside the array.
    if (from < 1 || from > NUM_COLOUR_KEY_ENTRIES || to < 1 || to > NUM_COLOUR_KEY_ENTRIES) return;
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    // The end values are passed by value, so they stay fixed although the fill rewrites the end
    // keys as well.
    InterpolateKeyValues(from, to, keys[static_cast<std::size_t>(from - 1)]->Value, keys[static_cast<std::size_t>(to - 1)]->Value);
}

void TSetup::AutoFillColoursClick() {
    int from = 1;
    int to = keyCounts_[static_cast<std::size_t>(activeKey_)];
    if (!Gui::ShowSetRangeDialog("Auto Fill Colours", "Key Range:", "From", "To", from, to)) return;
    if (from < 1 || from > NUM_COLOUR_KEY_ENTRIES || to < 1 || to > NUM_COLOUR_KEY_ENTRIES) return;
    auto& keys = Keys[static_cast<std::size_t>(activeKey_)];
    // Both end colours are read before the loop, since the loop also repaints the swatches they
    // come from.
    const std::uint32_t a = keys[static_cast<std::size_t>(from - 1)]->Swatch->BrushColour();
    const std::uint32_t b = keys[static_cast<std::size_t>(to - 1)]->Swatch->BrushColour();
    const int step = from <= to ? 1 : -1;
    for (int k = from;; k += step) {
        const auto t = static_cast<float>(App::InterpolationFraction(k, from, to));
        keys[static_cast<std::size_t>(k - 1)]->Swatch->SetBrushColour(Gui::BlendColour(a, b, t));
        if (k == to) break;
    }
}
