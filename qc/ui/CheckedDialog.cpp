/*
 * Wires OK to run OkBtnClick and then FormCloseQuery, so values already written back stay written
 * when the check refuses. A derived dialog must call AddButtons before using either button, as
 * both pointers are null until then.
 */
#include "qc/ui/CheckedDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void TCheckedDialog::AddButtons(QVBoxLayout* layout) {
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        OkBtnClick();
        if (FormCloseQuery()) accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
