#pragma once
// The "Current Analysis" plot: per source line, shot by shot, the absolute and crossline current
// (direction and speed) and the crossline offset, handed to the multiplot viewer.
#include "plot/MultiplotRecords.h"

#include <functional>
#include <vector>

class QWidget;

namespace Domain::SPS {
class TFileData;
}

class CurrentPlot {
public:
    explicit CurrentPlot(std::vector<Domain::SPS::TFileData*> files);

    // The viewer's record; no plots when there are no lines. The first shot's directions are
    // brought into 0..2pi in the shots themselves.
    multiplot_parms_struct BuildParms();
    // Opens a viewer window through the installed viewer; null when there are no lines or no viewer.
    QWidget* Show();

    // The multiplot viewer lives in a sibling folder: the program installs it at start-up.
    using Viewer = std::function<QWidget*(const multiplot_parms_struct&)>;
    static void SetViewer(Viewer viewer);

private:
    std::vector<Domain::SPS::TFileData*> files_;
};
