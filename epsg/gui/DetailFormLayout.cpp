/*
 * Builds the label, list and button rows of detail windows and caps the length of memo texts.
 * MakePanelGrid lays out the columns that AddPanelRow then fills by fixed index, so the two must
 * change together. The widgets get their parent on creation, and Qt deletes them with it.
 */
#include "epsg/gui/DetailFormLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

namespace Gui {

QToolButton* MakeSelectButton(QWidget* parent, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setFixedWidth(26);
    return button;
}

QLabel* MakeFieldLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(DETAIL_LABEL_WIDTH);
    return label;
}

QGridLayout* MakePanelGrid(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    // The minimum widths hold the button columns open where a row has no button, so the lists stay
    // aligned.
    grid->setColumnMinimumWidth(2, 26);
    grid->setColumnMinimumWidth(3, 30);
    return grid;
}

void AddPanelRow(QGridLayout* grid, int row, QLabel* label, QWidget* list, QWidget* select, QWidget* details) {
    grid->addWidget(label, row, 0);
    grid->addWidget(list, row, 1);
    if (select)
        grid->addWidget(select, row, 2);
    if (details)
        grid->addWidget(details, row, 3);
}

void LimitMemoLength(QPlainTextEdit* memo, int limit) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (text.size() <= limit)
            return;
        // Unblocked, setPlainText would emit textChanged and run this handler again.
        const bool blocked = memo->blockSignals(true);
        memo->setPlainText(text.left(limit));
        memo->moveCursor(QTextCursor::End);
        memo->blockSignals(blocked);
    });
}

}  // namespace Gui
