#include "plot/ui/TMultiplot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>

#include "gui/WinParms.h"
#include "plot/MultiplotColours.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"

namespace {

// The stack of visible plots with their y-label strips, painted from the window's row images.
class PlotBoxWidget : public QWidget {
public:
    explicit PlotBoxWidget(TMultiplot* window) : QWidget(window), window_(window) {
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        MultiplotModel& model = window_->Model();
        for (int i = 0; i < model.VisiblePlotCount(); ++i) {
            if (model.FirstVisiblePlot() + i >= model.PlotCount()) break;
            painter.drawImage(0, i * model.PlotHeight(), window_->PlotImage(i));
        }
    }

private:
    TMultiplot* window_;
};

}  // namespace

TMultiplot::TMultiplot(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Multiplot");
    resize(1065, 490);
    BuildForm();
    model_.PageChanged = [this] { PageChanged(); };
    model_.Selected = [this](int row) {
        SyncSeriesCheckBoxes(row);
        if (ScaleBy && row >= 0 && row < model_.PlotCount()) {
            const QSignalBlocker block(ScaleBy);
            ScaleBy->setCurrentIndex(model_.Data().Plots[static_cast<std::size_t>(row)].Attributes.ScaleBy);
            SelectScaleClick();
        }
        ShowPlotInfo(row);
        UpdateNavigationButtons();
    };
}

TMultiplot::~TMultiplot() {
    multiplot_parms_struct& p = model_.Parms();
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    p.Window.State = state;
    if (state == 0) {
        p.Window.Top = geometry().top();
        p.Window.Left = geometry().left();
        p.Window.Height = geometry().height();
        p.Window.Width = geometry().width();
    }
    p.ListShowing = false;
    if (!attributesSaved_) model_.SaveAttributes();
    model_.SaveSettings();
}

TMultiplot* TMultiplot::Open(const multiplot_parms_struct& parms) {
    auto* window = new TMultiplot();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetUp(parms);
    window->Model().View().SeriesColours[0] = MultiplotColours::LIME;
    if (!window->SeriesCheckBoxes.empty()) window->SeriesCheckBoxes[0]->SetColour(MultiplotColours::LIME);
    window->show();
    return window;
}

void TMultiplot::BuildForm() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = addToolBar("Tools");
    const auto button = [&](const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    UpBtn = button("\u25B2", "Previous Plot");
    DownBtn = button("\u25BC", "Next Plot");
    PageUpBtn = button("Page Up", "Previous Page");
    PageDownBtn = button("Page Down", "Next Page");
    tools->addSeparator();
    const char* zoomHints[] = {"Zoom In Y", "Zoom Out Y", "Zoom In X", "Zoom Out X", "Pan Up", "Pan Down", "Pan Left", "Pan Right"};
    const char* zoomTexts[] = {"Y+", "Y-", "X+", "X-", "\u2191", "\u2193", "\u2190", "\u2192"};
    for (int code = 0; code < 8; ++code) {
        QToolButton* b = button(zoomTexts[code], zoomHints[code]);
        b->setAutoRepeat(true);
        b->setAutoRepeatInterval(10);
        connect(b, &QToolButton::clicked, this, [this, code] { model_.ZoomStep(model_.SelectedPlot(), code); });
    }
    tools->addSeparator();
    NominalBtn = button("Nominal", "Plot Nominal");
    NominalBtn->setCheckable(true);
    connect(NominalBtn, &QToolButton::toggled, this, [this](bool down) {
        model_.View().NominalDown = down;
        PageChanged();
    });
    connect(UpBtn, &QToolButton::clicked, this, [this] { model_.PreviousPlot(); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { model_.NextPlot(); });
    connect(PageUpBtn, &QToolButton::clicked, this, [this] { model_.PageUp(); });
    connect(PageDownBtn, &QToolButton::clicked, this, [this] { model_.PageDown(); });

    PlotBox = new PlotBoxWidget(this);
    PlotBox->setMinimumHeight(200);
    PlotBox->installEventFilter(this);
    layout->addWidget(PlotBox, 1);

    auto* info = new QWidget(central);
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    InfoLabel = new QLabel(info);
    InfoLabel->setMinimumWidth(200);
    infoLayout->addWidget(InfoLabel);
    SeriesBox = new QGroupBox("Series", info);
    SeriesBox->setFixedSize(670, 44);
    infoLayout->addWidget(SeriesBox);
    auto* scaleBox = new QGroupBox("Scale", info);
    auto* scaleLayout = new QHBoxLayout(scaleBox);
    ScaleBy = new QComboBox(scaleBox);
    ScaleMin = new QLineEdit(scaleBox);
    ScaleMax = new QLineEdit(scaleBox);
    ScaleByValue = new QLineEdit(scaleBox);
    ScaleSelectBtn = new QPushButton("Select", scaleBox);
    ScaleAllBtn = new QPushButton("All", scaleBox);
    for (QWidget* w : std::initializer_list<QWidget*>{ScaleBy, ScaleMin, ScaleMax, ScaleByValue, ScaleSelectBtn, ScaleAllBtn})
        scaleLayout->addWidget(w);
    ScaleMin->setMaximumWidth(60);
    ScaleMax->setMaximumWidth(60);
    ScaleByValue->setMaximumWidth(60);
    infoLayout->addWidget(scaleBox, 1);
    layout->addWidget(info);
    setCentralWidget(central);

    connect(ScaleBy, &QComboBox::currentIndexChanged, this, [this] { SelectScaleClick(); });
    connect(ScaleSelectBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(false); });
    connect(ScaleAllBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(true); });
    for (QLineEdit* edit : {ScaleMin, ScaleMax, ScaleByValue})
        connect(edit, &QLineEdit::returnPressed, this, [this] { ApplyScaleBtnClick(false); });
}

void TMultiplot::SetUp(const multiplot_parms_struct& parms) {
    settingUp_ = true;
    setWindowTitle(QString::fromStdString(parms.Title));
    model_.SetUp(parms, std::max(PlotBox->width() - OrdinateWidth(), 300), std::max(PlotBox->height(), 200));
    const int n = model_.SeriesCount();
    if (n == 1) SeriesBox->hide();
    for (int s = 0; s < n; ++s) {
        auto* box = new MultiplotSeriesCheckBox(this, model_.View().SeriesColours[static_cast<std::size_t>(s)],
                                                QString::fromStdString(model_.Data().SeriesNames[static_cast<std::size_t>(s)]), s,
                                                SeriesBox, SeriesBox->width());
        box->Editable = false;
        box->ReadOutInvalid = false;
        box->Selected = model_.SeriesSelected()[static_cast<std::size_t>(s)];
        box->setChecked(box->Selected);
        SeriesCheckBoxes.push_back(box);
    }
    {
        const QSignalBlocker block(ScaleBy);
        for (const std::string& item : model_.ScaleItems()) ScaleBy->addItem(QString::fromStdString(item));
        ScaleBy->setCurrentIndex(n);
    }
    NominalBtn->setEnabled(model_.NominalButtonEnabled());
    NominalBtn->setChecked(model_.View().NominalDown);
    if (!parms.SpecLimits.empty() && !parms.Nominals) NominalBtn->setToolTip("Plot Spec");
    const win_parms_struct& w = model_.Parms().Window;
    setGeometry(w.Left, w.Top, w.Width, w.Height);
    if (w.State == 2) setWindowState(Qt::WindowMaximized);
    SelectScaleClick();
}

void TMultiplot::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!settingUp_) return;
    model_.SetPlotBoxSize(PlotBox->width() - OrdinateWidth(), PlotBox->height());
    model_.GoToPlot(0);
    if (!model_.AttributesApplied()) model_.ApplySeriesSelection(true);
    settingUp_ = false;
}

void TMultiplot::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (settingUp_ || isMinimized()) return;
    model_.SetPlotBoxSize(PlotBox->width() - OrdinateWidth(), PlotBox->height());
}

void TMultiplot::closeEvent(QCloseEvent* event) {
    model_.SaveAttributes();
    attributesSaved_ = true;
    event->accept();
}

void TMultiplot::PageChanged() {
    images_.assign(static_cast<std::size_t>(model_.VisiblePlotCount()), QImage());
    imageValid_.assign(images_.size(), false);
    if (PlotBox) PlotBox->update();
    UpdateNavigationButtons();
}

const QImage& TMultiplot::PlotImage(int visibleIndex) {
    static const QImage none;
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= images_.size()) return none;
    const std::size_t i = static_cast<std::size_t>(visibleIndex);
    if (!imageValid_[i]) {
        const int row = model_.FirstVisiblePlot() + visibleIndex;
        SinglePlot* plot = model_.Plot(row);
        if (!plot) return none;
        // The y labels stand in a strip at the left of the row image.
        const int strip = OrdinateWidth();
        QImage image(plot->Width() + strip, plot->Height(), QImage::Format_RGB32);
        image.fill(Gui::ToQColor(MultiplotColours::BUTTON_FACE));
        QImage plotImage(plot->Width(), plot->Height(), QImage::Format_RGB32);
        QImage ordinate(strip, plot->Height(), QImage::Format_RGB32);
        {
            QPainter painter(&plotImage);
            QPainter ordinatePainter(&ordinate);
            Gui::Canvas canvas(painter);
            Gui::Canvas ordinateCanvas(ordinatePainter);
            model_.DrawPlot(row, canvas, &ordinateCanvas, strip);
        }
        QPainter compose(&image);
        compose.drawImage(0, 0, ordinate);
        compose.drawImage(strip, 0, plotImage);
        compose.end();
        images_[i] = image;
        imageValid_[i] = true;
    }
    return images_[i];
}

int TMultiplot::RowAt(int y) const {
    const int h = std::max(model_.PlotHeight(), 1);
    const int row = model_.FirstVisiblePlot() + y / h;
    return y >= 0 && y / h < model_.VisiblePlotCount() && row < model_.PlotCount() ? row : -1;
}

bool TMultiplot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PlotBox && event->type() == QEvent::MouseButtonPress) {
        const int row = RowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        if (row >= 0 && row != model_.SelectedPlot()) {
            model_.GoToPlot(row);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMultiplot::UpdateNavigationButtons() {
    if (!UpBtn) return;
    UpBtn->setEnabled(model_.CanGoUp());
    PageUpBtn->setEnabled(model_.CanGoUp() && model_.CanPage());
    DownBtn->setEnabled(model_.CanGoDown());
    PageDownBtn->setEnabled(model_.CanGoDown() && model_.CanPage());
}

void TMultiplot::SetPlotsPerScreen(int n) { model_.SetPlotsPerScreen(n); }

void TMultiplot::HandleKey(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            if (UpBtn->isEnabled()) model_.PreviousPlot();
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (DownBtn->isEnabled()) model_.NextPlot();
            break;
        case Qt::Key_PageUp:
            if (PageUpBtn->isEnabled()) model_.PageUp();
            break;
        case Qt::Key_PageDown:
            if (PageDownBtn->isEnabled()) model_.PageDown();
            break;
        case Qt::Key_End:
            if (DownBtn->isEnabled()) model_.GoToPlot(model_.PlotCount() - 1);
            break;
        case Qt::Key_Home:
            if (UpBtn->isEnabled()) model_.GoToPlot(0);
            break;
        default: break;
    }
}

void TMultiplot::keyPressEvent(QKeyEvent* event) {
    if (focusWidget() && qobject_cast<QLineEdit*>(focusWidget())) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    HandleKey(event->key());
}

void TMultiplot::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->buttons() & Qt::MiddleButton) return;
    const bool up = event->angleDelta().y() > 0;
    const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    int code = -1;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier))
        code = up ? MultiplotModel::WHEEL_IN : MultiplotModel::WHEEL_OUT;
    else if (m == Qt::ControlModifier)
        code = up ? MultiplotModel::ZOOM_IN_X : MultiplotModel::ZOOM_OUT_X;
    else if (m == Qt::ShiftModifier)
        code = up ? MultiplotModel::ZOOM_IN_Y : MultiplotModel::ZOOM_OUT_Y;
    if (code >= 0) {
        const QPoint p = PlotBox->mapFrom(this, event->position().toPoint());
        const int row = RowAt(p.y());
        SinglePlot* plot = model_.Plot(row);
        if (!plot) return;
        const int y = p.y() - (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
        const double bx = (p.x() - OrdinateWidth() - plot->scale.leftMargin) / std::max(plot->scale.plotWidth, 1.0);
        const double by = (y - plot->scale.topMargin) / std::max(plot->scale.plotHeight, 1.0);
        model_.WheelZoom(row, bx, by, code);
        return;
    }
    if (m != Qt::NoModifier) return;
    if (up && UpBtn->isEnabled()) {
        if (PageScrollsOnWheel) model_.PageUp();
        else model_.PreviousPlot();
    } else if (!up && DownBtn->isEnabled()) {
        if (PageScrollsOnWheel) model_.PageDown();
        else model_.NextPlot();
    }
}

void TMultiplot::SelectScaleClick() {
    const int n = model_.SeriesCount();
    const int item = ScaleBy->currentIndex();
    if (model_.PlotCount() <= 0) return;
    const single_plot_attribute_struct& a = model_.Data().Plots[static_cast<std::size_t>(model_.SelectedPlot())].Attributes;
    ScaleMin->setVisible(item == n + 1);
    ScaleMax->setVisible(item == n + 1);
    ScaleByValue->setVisible(item == n + 2 || item == n + 3);
    if (item == n + 1) {
        ScaleMin->setText(QString::number(a.ScaleMin));
        ScaleMax->setText(QString::number(a.ScaleMax));
    } else if (item == n + 2) {
        ScaleByValue->setText(QString::number(a.MeanRange));
    } else if (item == n + 3) {
        ScaleByValue->setText(QString::number(a.NominalRange));
    }
}

void TMultiplot::ApplyScaleBtnClick(bool all) {
    // C conversion: a leading number, else 0.
    const auto number = [](QLineEdit* e) { return std::atof(e->text().toStdString().c_str()); };
    const auto [lo, hi] = model_.ApplyScale(ScaleBy->currentIndex(), number(ScaleMin), number(ScaleMax), number(ScaleByValue), all);
    if (ScaleBy->currentIndex() == model_.SeriesCount() + 1) {
        ScaleMin->setText(QString::number(lo));
        ScaleMax->setText(QString::number(hi));
    }
}

void TMultiplot::SeriesCheckBoxClick(MultiplotSeriesCheckBox* box) {
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) b->Selected = b->isChecked();
    model_.SeriesChecked(box->SeriesIndex(), box->isChecked());
    SyncSeriesCheckBoxes(model_.SelectedPlot());
    ShowPlotInfo(model_.SelectedPlot());
}

void TMultiplot::SyncSeriesCheckBoxes(int row) {
    if (row < 0 || row >= model_.PlotCount()) return;
    const auto& shown = model_.Data().Plots[static_cast<std::size_t>(row)].Attributes.ShownSeries;
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) {
        const QSignalBlocker block(b);
        b->setChecked(std::find(shown.begin(), shown.end(), b->SeriesIndex()) != shown.end());
    }
}

void TMultiplot::ShowPlotInfo(int row) {
    if (!InfoLabel || row < 0 || row >= model_.PlotCount()) return;
    InfoLabel->setText(QString("%1 of %2: %3")
                           .arg(row + 1)
                           .arg(model_.PlotCount())
                           .arg(QString::fromStdString(model_.Data().PlotNames[static_cast<std::size_t>(row)])));
}
