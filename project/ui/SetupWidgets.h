#pragma once
// Pieces the Setup window's pages share: the roles under which list items keep their file record,
// and the colour-square cell.
#include "app/StringUtils.h"
#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"
#include "gui/canvas/Canvas.h"

#include <QFileDialog>

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string>
#include <vector>

namespace SetupWidgets {

// Column 0 of a file-list item: modification date-time (double), size (qlonglong), visible flag of
// an item without a tick box, and whether the file was missing at the last look.
inline constexpr int DateRole = Qt::UserRole + 1;
inline constexpr int SizeRole = Qt::UserRole + 2;
inline constexpr int VisibleRole = Qt::UserRole + 3;
inline constexpr int MissingRole = Qt::UserRole + 4;
// The colour column's colour, 0x00BBGGRR.
inline constexpr int ColourRole = Qt::UserRole + 7;

// A square outlined in black and filled with the cell's colour, in place of its text.
class ColourCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant colour = index.data(ColourRole);
        if (!colour.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
        const QRect box(option.rect.left() + 1, option.rect.top() + 1, 16, std::min(16, option.rect.height() - 3));
        painter->save();
        painter->setPen(Qt::black);
        painter->setBrush(Gui::ToQColor(colour.toUInt()));
        painter->drawRect(box);
        painter->restore();
    }
};

// An open dialog for several existing files. A responder answers them one path a line.
inline bool ChooseFiles(QFileDialog& dialog, std::vector<std::string>& chosen) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (Gui::HasModalResponder()) {
        std::string answer;
        if (!Gui::RunFileDialog(dialog, answer)) return false;
        for (std::string& path : Utils::SplitText(answer, '\n', true))
            if (!path.empty()) chosen.push_back(std::move(path));
    } else {
        if (dialog.exec() != QDialog::Accepted) return false;
        for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    }
    return !chosen.empty();
}

}  // namespace SetupWidgets
