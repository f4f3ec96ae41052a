/*
 * Builds the dialog that asks how a table is to be exported: which fields, CSV or text, with or
 * without a header row, and to which file. The choices live in the widgets themselves, so they
 * last as long as the dialog object and carry over from one run to the next. SetFields fills the
 * list before Execute runs the dialog, and Ticked gives the chosen fields by position. Writing the
 * export is left to the caller.
 */
#include "database/ui/ExportTableForm.h"

#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

// The widgets belong to the dialog through their Qt parent and are deleted with it. The two radio
// buttons share that parent, which makes them exclusive: checking one unchecks the other.
TExportTableParms::TExportTableParms(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Export Table"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Fields:"), this));
    FieldList = new QListWidget(this);
    // Running downwards with wrapping puts the fields into columns, laid out again when the list
    // changes size.
    FieldList->setFlow(QListView::TopToBottom);
    FieldList->setWrapping(true);
    FieldList->setResizeMode(QListView::Adjust);
    FieldList->setMinimumSize(360, 200);
    layout->addWidget(FieldList);

    auto* selectRow = new QHBoxLayout;
    SelectAll = new QPushButton(QStringLiteral("Select All"), this);
    SelectNone = new QPushButton(QStringLiteral("Select None"), this);
    HeaderRow = new QCheckBox(QStringLiteral("Include header row"), this);
    HeaderRow->setChecked(true);
    selectRow->addWidget(SelectAll);
    selectRow->addWidget(SelectNone);
    selectRow->addStretch();
    selectRow->addWidget(HeaderRow);
    layout->addLayout(selectRow);

    auto* typeRow = new QHBoxLayout;
    CSVFile = new QRadioButton(QStringLiteral("CSV"), this);
    TextFile = new QRadioButton(QStringLiteral("Text"), this);
    CSVFile->setChecked(true);
    typeRow->addWidget(CSVFile);
    typeRow->addWidget(TextFile);
    typeRow->addStretch();
    layout->addLayout(typeRow);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File:"), this));
    FileName = new QLineEdit(this);
    BrowseBtn = new QPushButton(QStringLiteral("Browse"), this);
    fileRow->addWidget(FileName, 1);
    fileRow->addWidget(BrowseBtn);
    layout->addLayout(fileRow);

    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OkBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(SelectAll, &QPushButton::clicked, this, [this] { SetAllTicked(true); });
    connect(SelectNone, &QPushButton::clicked, this, [this] { SetAllTicked(false); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Ticks carry over by position, not by name. With ticks on, off, on and four new names, the second
// starts unticked and the fourth ticked; with fewer names the surplus ticks are dropped.
void TExportTableParms::SetFields(const std::vector<std::string>& names) {
    // The ticks must be read before the list is cleared, since they are stored nowhere else.
    const std::vector<bool> ticked = Ticked();
    FieldList->clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[i]), FieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Fields never shown before start ticked.
        item->setCheckState(i >= ticked.size() || ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
}

// Entry i belongs to the i-th name last given to SetFields.
std::vector<bool> TExportTableParms::Ticked() const {
    std::vector<bool> ticked;
    for (int i = 0; i < FieldList->count(); ++i)
        ticked.push_back(FieldList->item(i)->checkState() == Qt::Checked);
    return ticked;
}

void TExportTableParms::SetAllTicked(bool ticked) {
    for (int i = 0; i < FieldList->count(); ++i)
        FieldList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TExportTableParms::BrowseBtnClick() {
    Gui::FileDialogParms parms;
    parms.Title = "Export Table";
    parms.Filter = CSVFile->isChecked() ? "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"
                                        : "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
    parms.DefaultFolder = Folder;
    // The dialog starts from the name already typed. If it is cancelled, both the name and the
    // folder stay as they were.
    std::string path = FileName->text().toStdString();
    if (Gui::ExecuteSaveDialog(parms, path)) {
        FileName->setText(QString::fromStdString(path));
        // The next browse opens in the folder chosen here.
        Folder = std::filesystem::path(path).parent_path().string();
    }
}

// Describes the dialog in a question and passes a function that puts an answer back into the
// widgets, so callers read the result from the same place either way. True means the dialog ended
// with 1, the value of QDialog::Accepted.
bool TExportTableParms::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = "Export Table";
    question.FileName = FileName->text().toStdString();
    for (int i = 0; i < FieldList->count(); ++i)
        question.Fields.push_back(FieldList->item(i)->text().toStdString());
    return Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
               if (!answer.Path.empty())
                   FileName->setText(QString::fromStdString(answer.Path));
               // The first value picks the format, nonzero for CSV, and the second the header row:
               // 0 and 1 give text with a header row. Values that are left out, like an empty
               // path, leave their widgets alone.
               if (!answer.Values.empty())
                   (answer.Values[0] ? CSVFile : TextFile)->setChecked(true);
               if (answer.Values.size() > 1)
                   HeaderRow->setChecked(answer.Values[1] != 0);
           }) == 1;
}
