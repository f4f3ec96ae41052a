/*
 * Lets the user pick from a list in a modal dialog and leaves the chosen row in SelectedIndex. The
 * OK button, a double click and a responder's answer all end in OKBtnClick, while every way of
 * cancelling ends in reject.
 */
#include "gui/ListDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ModalResponder.h"

namespace {

// In a multiple selection the current row wins if it is itself selected, otherwise the first item
// of the selection list; -1 means that nothing is selected.
int ChosenRow(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty()) return -1;
    if (list.currentItem() && list.currentItem()->isSelected()) return list.currentRow();
    return list.row(selected.first());
}

}  // namespace

TListDialog::TListDialog(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    resize(219, 302);
    ListBox = new QListWidget(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox, 1);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // Going through the button means a double click does nothing while OK is disabled.
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { OKBtn->click(); });
    // Ctrl+A selects every entry of a multi-selection list; the list view does that itself.
}

void TListDialog::OKBtnClick() {
    SelectedIndex = ChosenRow(*ListBox);
    if (SelectedIndex == -1) {
        // OK without a selection counts as a cancel.
        CancelBtn->click();
        return;
    }
    accept();
}

void TListDialog::CancelBtnClick() { reject(); }

void TListDialog::reject() {
    SelectedIndex = -1;
    QDialog::reject();
}

int TListDialog::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::List;
    question.Title = windowTitle().toStdString();
    for (int i = 0; i < ListBox->count(); ++i) question.Buttons.push_back(ListBox->item(i)->text().toStdString());
    // Clears the result of an earlier run, so a reused dialog cannot report an old OK.
    setResult(QDialog::Rejected);
    Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
        // The answer's values are row numbers; the first becomes the current row.
        if (!answer.Values.empty()) ListBox->setCurrentRow(answer.Values[0]);
        // Several rows answer a multiple-selection list as a user's Ctrl-clicks would.
        if (ListBox->selectionMode() != QAbstractItemView::SingleSelection)
            for (std::size_t i = 1; i < answer.Values.size(); ++i)
                if (QListWidgetItem* item = ListBox->item(answer.Values[i])) item->setSelected(true);
        if (answer.Result == 1)
            OKBtnClick();
        else
            CancelBtnClick();
    });
    return result() == QDialog::Accepted ? 1 : 2;
}
