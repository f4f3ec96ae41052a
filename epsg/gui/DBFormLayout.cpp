// The layout the entity windows share: the edit panel with its identity and metadata frames, the
// button bar, the "..." detail buttons, and what every window shows of an entity in common.
#include "epsg/gui/DBForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"

namespace Gui {

QPushButton* MakeDetailButton(QWidget* parent, const char* hint) {
    auto* button = new QPushButton("...", parent);
    if (hint)
        button->setToolTip(hint);
    button->setFixedWidth(30);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field could
    // then press this one.
    button->setAutoDefault(false);
    return button;
}

// Parts that are not asked for leave their pointers null: without meta_panel CreateFrames makes no
// metadata frame, and without edit_buttons ShowCommon skips the four buttons. New and Copy get no
// handler here, because only the concrete window knows which entity kind to create.
void DBForm::BuildLayout(bool edit_buttons, bool meta_panel) {
    auto* outer = new QVBoxLayout(this);
    EditPanel = new QWidget(this);
    EditPanel->setObjectName("EditPanel");
    auto* edit_layout = new QVBoxLayout(EditPanel);
    edit_layout->setContentsMargins(0, 0, 0, 0);
    EntityIdPanel = new QWidget(EditPanel);
    edit_layout->addWidget(EntityIdPanel);
    Body = new QWidget(EditPanel);
    // The stretch of 1 gives the body the spare height, while the identity and metadata panels
    // keep theirs.
    edit_layout->addWidget(Body, 1);
    if (meta_panel) {
        EntityMetaPanel = new QWidget(EditPanel);
        edit_layout->addWidget(EntityMetaPanel);
    }
    outer->addWidget(EditPanel, 1);
    auto* bar = new QHBoxLayout;
    QFont courier("Courier");
    courier.setPixelSize(16);
    courier.setBold(true);
    PreviousBtn = new QPushButton("<", this);
    PreviousBtn->setToolTip("Previous");
    PreviousBtn->setFont(courier);
    PreviousBtn->setFixedWidth(36);
    NextBtn = new QPushButton(">", this);
    NextBtn->setToolTip("Next");
    NextBtn->setFont(courier);
    NextBtn->setFixedWidth(36);
    bar->addWidget(PreviousBtn);
    bar->addWidget(NextBtn);
    bar->addStretch(1);
    if (edit_buttons) {
        NewBtn = new QPushButton("New", this);
        NewBtn->setToolTip("Create new record");
        CopyBtn = new QPushButton("Copy", this);
        CopyBtn->setToolTip("Copy to new record");
        SaveBtn = new QPushButton("Save", this);
        SaveBtn->setToolTip("Save record (code > 32768 only)");
        DeleteBtn = new QPushButton("Delete", this);
        DeleteBtn->setToolTip("Delete record (code > 32768 only)");
        for (QPushButton* button : {NewBtn, CopyBtn, SaveBtn, DeleteBtn}) {
            button->setAutoDefault(false);
            bar->addWidget(button);
        }
        connect(SaveBtn, &QPushButton::clicked, this, [this] { Save(); });
        connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteEntityClick(); });
    }
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setAutoDefault(false);
    bar->addWidget(CloseBtn);
    outer->addLayout(bar);
    PreviousBtn->setAutoDefault(false);
    NextBtn->setAutoDefault(false);
    // Goes through close() and not Release(), so that closeEvent can ask about unsaved edits.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // The button is passed on because NavigateClick tells the direction by comparing it with
    // PreviousBtn.
    connect(PreviousBtn, &QPushButton::clicked, this, [this] { NavigateClick(PreviousBtn); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NavigateClick(NextBtn); });
    // CreateEmbeddedForm moves just this panel into its host, so the button bar, which lies
    // outside it, is left behind in the hidden window.
    SetEditPanel(EditPanel);
}

void DBForm::CreateFrames() {
    // Must follow a successful LoadEntity. The frames are built on the panels made by BuildLayout.
    if (!entity)
        return;
    id_frame = new TEntityIDFrame(EntityIdPanel, IsEditable(), entity.get());
    if (EntityMetaPanel)
        meta_frame = new TEntityMetaFrame(EntityMetaPanel, IsEditable(), entity.get());
}

void DBForm::ShowCommon(const QString& caption, const std::vector<QWidget*>& edits,
                        const std::vector<QWidget*>& lists) {
    setWindowTitle(caption);
    const bool editable = IsEditable();
    // The frames are handed the entity at each call, since a reload may have replaced the object
    // they were created with.
    if (id_frame)
        id_frame->ShowEntity(entity.get(), editable);
    if (meta_frame)
        meta_frame->ShowEntity(entity.get(), editable);
    // Text fields become read-only instead of disabled, so their text can still be selected and
    // copied. Other widget types in the list are passed over.
    for (QWidget* edit : edits) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->setReadOnly(!editable);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
            memo->setReadOnly(!editable);
    }
    // A locked list remembers its current index, so the caller must have selected the entity's
    // values before calling this. With index 4 locked, a user who picks 7 is put back to 4 by
    // RestoreLockedSelection.
    for (QWidget* list : lists) {
        auto* combo = qobject_cast<QComboBox*>(list);
        SetListLock(list, editable ? LIST_UNLOCKED : (combo ? combo->currentIndex() : -1));
    }
    // Copy is disabled along with the others because it stores its new record at once.
    for (QPushButton* button : {NewBtn, CopyBtn, SaveBtn, DeleteBtn})
        if (button)
            button->setEnabled(editable);
}

}  // namespace Gui
