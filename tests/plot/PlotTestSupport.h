#pragma once
// A single plot over vectors, drawn onto an offscreen image, for the plot tests.
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/canvas/Canvas.h"
#include "plot/SinglePlot.h"
#include "support/ChildProcess.h"

struct PlotFixture {
    std::vector<double> x;
    std::vector<std::vector<double>> series;
    std::vector<double*> seriesPointers;
    std::vector<std::int32_t> status;
    MultiplotData data;
    MultiplotViewState view;
    single_plot_parms_struct parms;
    std::unique_ptr<SinglePlot> plot;

    // One series unless more are given; statuses default to 3.
    PlotFixture(std::vector<double> xs, std::vector<std::vector<double>> ys, std::vector<std::int32_t> st = {}) {
        x = std::move(xs);
        series = std::move(ys);
        status = st.empty() ? std::vector<std::int32_t>(x.size(), 3) : std::move(st);
        for (auto& s : series) seriesPointers.push_back(s.data());
        data.PlotNames = {"1 Plot"};
        data.SeriesNames.assign(series.size(), "S");
        view.Data = &data;
        for (int i = 0; i < MULTIPLOT_COLOUR_SLOTS; ++i) view.SeriesColours[static_cast<std::size_t>(i)] = 0x00FF00;
        parms.Attributes.ScaleBy = static_cast<std::int32_t>(series.size());
        parms.Attributes.ShownSeries = {0};
        plot = std::make_unique<SinglePlot>(view, &parms);
        plot->seriesCount = static_cast<int>(series.size());
        plot->SetData(x.data(), seriesPointers.data(), status.data(), static_cast<int>(x.size()));
        plot->ResizeSeriesStats(plot->seriesCount);
        plot->scale.xFullMax = x.empty() ? 0.0 : x.back();
    }

    // A plot area of width × height inside the margins.
    void SetArea(int width, int height, int left = 15, int right = 20, int top = 20, int bottom = 18) {
        plot->scale.leftMargin = left;
        plot->scale.rightMargin = right;
        plot->scale.topMargin = top;
        plot->scale.bottomMargin = bottom;
        plot->SetSize(width + left + right, height + top + bottom);
    }
};

// Draws what the window draws for one row: background, axes, the shown series, spec limits.
inline QImage DrawPlotImage(PlotFixture& f) {
    QImage image(f.plot->Width(), f.plot->Height(), QImage::Format_RGB32);
    image.fill(Gui::ToQColor(f.view.BackgroundColour));
    QPainter painter(&image);
    Gui::Canvas canvas(painter);
    f.plot->SetCanvas(&canvas);
    f.plot->ComputeAllRangeStats();
    f.plot->Prepare();
    for (std::int32_t s : f.parms.Attributes.ShownSeries) f.plot->DrawSeries(s);
    if (f.view.NominalDown) f.plot->DrawSpecLimits();
    f.plot->SetCanvas(nullptr);
    painter.end();
    return image;
}

inline Gui::Colour PixelAt(const QImage& image, int x, int y) { return Gui::FromQColor(QColor(image.pixel(x, y))); }

// The standard output of a shell command (the test oracles pdftotext and pdfinfo).
inline std::string RunCommand(const std::string& command) { return TestSupport::RunCommand(command).output; }
