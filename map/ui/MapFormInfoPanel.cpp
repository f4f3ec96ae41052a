// The map window's information panel: the source, receiver and auxiliary point panels that follow the
// mouse, the relation panel and the colour key.
#include "map/ui/MapForm.h"

#include <QCursor>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/canvas/Canvas.h"
#include "gui/canvas/ShownText.h"
#include "map/PointInfo.h"
#include "map/ui/MapImage.h"
#include "project/ProjectParms.h"

namespace {

// Creates the labels of the information panel once and afterwards only changes their text and
// visibility. BuildInfoPanel must run first, since the other methods use its labels unchecked.
// UpdateInfoPanelLabels names the attribute rows from the project's selection, ShowPointInfo fills
// in the values for the point at a map position, and UpdateKeyPanel switches the colour key and
// the active counts with the map type. Name and value labels share their row numbers, so a change
// of row order has to be made in both places.
QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

void TMap::BuildInfoPanel() {
    auto* panel = infoPanel_ = new QWidget(this);
    panel->setObjectName("InfoPanel");
    panel->setFixedWidth(240);
    auto* layout = new QVBoxLayout(panel);
    const char* titles[] = {"Source", "Receiver", "Auxiliary Point"};
    const char* panelNames[] = {"SourcePanel", "ReceiverPanel", "AuxPanel"};
    // Columns follow the row numbers of Map::PointInfo, since ShowPointInfo writes text r into
    // label r; the active count must stay in the column of PointInfo::ActiveCount.
    const char* fixed[3][5] = {{"File:", "Line:", "Num SP:", "Num Active SP:", "Station ID:"},
                               {"File:", "Line:", "Num Rx:", "Num Active Rx:", "Station ID:"},
                               {"File:", "Line:", "Num Points:", "", "ID:"}};
    const char* valueNames[3][5] = {{"SFile", "SLine", "NumS", "NumActiveS", "SID"},
                                    {"RFile", "RLine", "NumR", "NumActiveR", "RID"},
                                    {"AFile", "ALine", "NumA", "", "AID"}};
    for (int k = 0; k < 3; ++k) {
        auto* box = new QWidget(panel);
        box->setObjectName(panelNames[k]);
        auto* form = new QFormLayout(box);
        form->setContentsMargins(2, 2, 2, 2);
        form->addRow(BoldLabel(titles[k], box));
        for (int r = 0; r < 5; ++r) {
            auto* v = new QLabel(box);
            v->setObjectName(valueNames[k][r]);
            fixedLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = v;
            // Skipped only after the value label has been stored, so ShowPointInfo can write to
            // all the rows of each panel without a null check.
            if (r == Map::PointInfo::ActiveCount && k == 2) continue;  // auxiliary points have no relations
            auto* caption = new QLabel(fixed[k][r], box);
            if (r == Map::PointInfo::ActiveCount) activeCaptions_[static_cast<std::size_t>(k)] = caption;
            form->addRow(caption, v);
        }
        // Four spare rows for attributes the user selects: the left label gets its name from
        // UpdateInfoPanelLabels, the right one its value from ShowPointInfo.
        for (int r = 0; r < 4; ++r) {
            auto* n = new QLabel(box);
            auto* v = new QLabel(box);
            nameLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = n;
            valueLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = v;
            form->addRow(n, v);
        }
        layout->addWidget(box);
    }
    // This label belongs to the box but to no form row; left visible it would be drawn over the
    // panel's corner.
    fixedLabels_[2][Map::PointInfo::ActiveCount]->hide();
    relationPanel_ = new QWidget(panel);
    relationPanel_->setObjectName("RelationPanel");
    auto* rform = new QFormLayout(relationPanel_);
    rform->addRow(BoldLabel("Relation", relationPanel_));
    const char* rnames[] = {"Active Srce Line:", "Active SP:", "Active Index:", "Total Active R:"};
    for (int r = 0; r < 4; ++r) {
        relationNames_[static_cast<std::size_t>(r)] = new QLabel(rnames[r], relationPanel_);
        relationNames_[static_cast<std::size_t>(r)]->setMinimumWidth(120);  // room for the longest caption
        relationValues_[static_cast<std::size_t>(r)] = new QLabel(relationPanel_);
        rform->addRow(relationNames_[static_cast<std::size_t>(r)], relationValues_[static_cast<std::size_t>(r)]);
    }
    // Stays hidden until ReadButtons finds the relational tool down on a map of type 0.
    relationPanel_->hide();
    layout->addWidget(relationPanel_);
    keyPanel_ = new QWidget(panel);
    keyPanel_->setObjectName("KeyPanel");
    auto* kl = new QVBoxLayout(keyPanel_);
    keyTitle_ = BoldLabel("", keyPanel_);
    keyTitle_->setObjectName("Title");
    keyTitle_->setAlignment(Qt::AlignHCenter);
    kl->addWidget(keyTitle_);
    // The key lines are made once and hidden; UpdateKeyPanel shows as many as the attribute needs.
    for (auto& item : keyItems_) {
        item = new QLabel(keyPanel_);
        item->hide();
        kl->addWidget(item);
    }
    kl->addStretch();
    keyPanel_->hide();
    layout->addWidget(keyPanel_);
    layout->addStretch();
}

void TMap::UpdateInfoPanelLabels() {
    const auto& selected = map_.Parms().Map_Info_Selected;
    for (auto& row : nameLabels_)
        for (QLabel* l : row) l->clear();
    int r = 0;
    // Selected attributes are packed into the rows from the top: with 1 and 5 selected, they take
    // rows 0 and 1. After four the rest are ignored. Clearing all the names first removes those of
    // an earlier, longer selection.
    for (int a = 0; a < Map::INFO_ATTRIBUTE_COUNT && r < 4; ++a) {
        if (!selected[static_cast<std::size_t>(a)]) continue;
        for (auto& row : nameLabels_) row[static_cast<std::size_t>(r)]->setText(QString(Map::InfoAttributeName(a)) + ":");
        ++r;
    }
}

void TMap::UpdateKeyPanel() {
    const proj_parms_struct& pp = map_.Parms();
    if (pp.Map_Type == 1) {
        // The stored attribute number is clamped because it indexes the key table and the names:
        // -1 becomes 0, and one too large becomes the last attribute.
        const int a = std::clamp(pp.Map_Attr, 0, Map::ATTRIBUTE_COUNT - 1);
        const int n = map_.Drawer().KeyCount(a);
        for (int i = 0; i < 20; ++i) {
            QLabel* item = keyItems_[static_cast<std::size_t>(i)];
            // Lines past the attribute's key count are hidden, which also clears away a longer key
            // shown before; a count above 20 shows only the first 20.
            if (i < n) {
                const auto& k = pp.Colour_Key_Values[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
                const QColor c(Gui::RedOf(k.Colour), Gui::GreenOf(k.Colour), Gui::BlueOf(k.Colour));
                // The label shows this as rich text: a patch of three spaces on the key colour,
                // then the value to six significant digits, so 1234567 reads 1.23457e+06.
                item->setText(QString("<span style='background:%1'>&nbsp;&nbsp;&nbsp;</span> %2")
                                  .arg(c.name())
                                  .arg(QString::number(static_cast<float>(k.Value), 'g', 6)));
                item->show();
            } else {
                item->hide();
            }
        }
        keyTitle_->setText(Map::AttributeName(a));
        keyPanel_->show();
    } else {
        keyTitle_->clear();
        keyPanel_->hide();
    }
    // Active counts come from the relational map only.
    for (std::size_t k = 0; k < 2; ++k) {
        activeCaptions_[k]->setVisible(pp.Map_Type != 1);
        fixedLabels_[k][Map::PointInfo::ActiveCount]->setVisible(pp.Map_Type != 1);
    }
}

void TMap::ShowPointInfo(int x, int y) {
    const Map::PointInfo info = Map::FindPointInfo(map_, x, y);
    for (std::size_t k = 0; k < 3; ++k) {
        // An empty file name marks a kind without a point to show; its panel then keeps the texts
        // of the last point found.
        if (info.panel[k][Map::PointInfo::File].empty()) continue;
        for (std::size_t r = 0; r < Map::PointInfo::ROW_COUNT; ++r)
            fixedLabels_[k][r]->setText(Gui::ShownText(info.panel[k][r]));
        for (std::size_t r = 0; r < 4; ++r) valueLabels_[k][r]->setText(Gui::ShownText(info.values[k][r]));
    }
    // The button is asked at each call, so switching hints off takes effect with the next point
    // lookup. The tip is placed at the cursor because x and y are map image positions, not screen
    // ones.
    if (Button("HintBtn")->isChecked() && !info.hint.empty())
        QToolTip::showText(QCursor::pos(), Gui::ShownText(info.hint), image_);
    else
        QToolTip::hideText();
}
