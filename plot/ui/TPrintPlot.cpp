/*
 * Collects the options for printing several plots on a grid of rows and columns, then hands them
 * out through plain getters. Execute refills the list and runs the dialog, and the getters read
 * the controls directly, so they are meaningful after Execute has returned true. The controls
 * outlive each run: title, orientation and grid size carry over, while the plot selection starts
 * afresh.
 */
#include "plot/ui/TPrintPlot.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/ModalResponder.h"
#include "gui/canvas/ShownText.h"

TPrintPlot::TPrintPlot(QWidget* owner) : QDialog(owner, Qt::WindowStaysOnTopHint) {
    setWindowTitle("Print Plots");
    resize(296, 392);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Title:", this));
    PlotTitle = new QLineEdit(this);
    layout->addWidget(PlotTitle);
    layout->addWidget(new QLabel("Plots:", this));
    ListBox = new QListWidget(this);
    ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox->setToolTip("<Ctrl>+A to select all");
    layout->addWidget(ListBox, 1);
    auto* orientation = new QHBoxLayout();
    Portrait = new QRadioButton("Portrait", this);
    LandscapeButton = new QRadioButton("Landscape", this);
    // Radio buttons with the same parent exclude each other in Qt, so checking one clears the
    // other, and Landscape can read a single button.
    Portrait->setChecked(true);
    orientation->addWidget(Portrait);
    orientation->addWidget(LandscapeButton);
    layout->addLayout(orientation);
    auto* form = new QFormLayout();
    NRows = new QSpinBox(this);
    NCols = new QSpinBox(this);
    for (QSpinBox* s : {NRows, NCols}) {
        // The spin boxes clamp whatever is set, so Rows and Columns stay within 1 to 10; a value
        // of 12 from a responder becomes 10.
        s->setRange(1, 10);
        s->setValue(1);
    }
    form->addRow("No. Rows:", NRows);
    form->addRow("No. Columns:", NCols);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPrintPlot::Execute(const std::vector<std::string>& plotNames, const std::string& caption) {
    // A title left from an earlier run wins over the caption, which fills in only when the field
    // is empty.
    if (PlotTitle->text().isEmpty()) PlotTitle->setText(Gui::ShownText(caption));
    ListBox->clear();
    for (const std::string& n : plotNames) ListBox->addItem(Gui::ShownText(n));
    ListBox->selectAll();
    PlotTitle->setFocus();
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = "Print Plots";
    question.Buttons = plotNames;
    // The responder answers rows, columns and landscape (0 or 1) in Values, and a title in Texts.
    return Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
               // Fewer than three values leave rows, columns and orientation as they were. Values
               // of 2, 3 and 1 give two rows, three columns and landscape.
               if (answer.Values.size() >= 3) {
                   NRows->setValue(answer.Values[0]);
                   NCols->setValue(answer.Values[1]);
                   (answer.Values[2] ? LandscapeButton : Portrait)->setChecked(true);
               }
               if (!answer.Texts.empty()) PlotTitle->setText(Gui::ShownText(answer.Texts[0]));
               // A result of 1 ends the dialog as the OK button does; anything else ends it as
               // Cancel does.
               if (answer.Result == 1) accept();
               else reject();
           }) == 1;
}

std::vector<int> TPrintPlot::SelectedPlots() const {
    std::vector<int> rows;
    // The indexes are ascending positions in the plotNames of the latest Execute, and the result
    // is empty when nothing is selected.
    for (int i = 0; i < ListBox->count(); ++i)
        if (ListBox->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

std::string TPrintPlot::Title() const { return PlotTitle->text().toStdString(); }
int TPrintPlot::Rows() const { return NRows->value(); }
int TPrintPlot::Columns() const { return NCols->value(); }
bool TPrintPlot::Landscape() const { return LandscapeButton->isChecked(); }
