/*
 * Copies the current data of each line in the given files into one plot of five value rows and
 * hands the record to an installed viewer function. Show calls BuildParms and then either passes
 * the record on or frees its arrays, so SetViewer has to run before the first Show that should
 * open a window. The file pointers are borrowed: they must be non-null and stay valid until
 * BuildParms returns.
 */
#include "currents/ui/CurrentPlot.h"

#include "app/AngleUtils.h"
#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "currents/CurrentData.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "plot/MultiplotParms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RadToDeg = 57.29577951308232;
constexpr std::int32_t WithData = 3;
constexpr std::int32_t WithoutData = 2;

// The function-local static is constructed on first use, so a viewer can be installed at any point
// of start-up. The returned reference lets SetViewer assign to it.
CurrentPlot::Viewer& InstalledViewer() {
    static CurrentPlot::Viewer viewer;
    return viewer;
}

}  // namespace

CurrentPlot::CurrentPlot(std::vector<Domain::SPS::TFileData*> files) : files_(std::move(files)) {}

multiplot_parms_struct CurrentPlot::BuildParms() {
    MultiplotParmsBuilder builder("Current Analysis",
                                  {"Abs Cur Dir", "Abs Cur Spd", "Xline Cur Dir", "Xline Cur Spd", "SP Doff"});
    std::vector<std::vector<shot_summary_struct>> summaries;
    std::int32_t span = 0;
    for (Domain::SPS::TFileData* file : files_) {
        for (Domain::SPS::TLineData& line : file->lines) {
            const std::size_t n = line.points.size();
            // The count is tested first because an empty line has no points[0]. The first shot has
            // no predecessor to unwrap against, so its normalized direction sets the level for the
            // whole line.
            if (n > 0 && line.points[0].current().IsSet()) {
                Domain::current_data_point_struct& first = line.points[0].EditCurrent();
                first.a_dir = Utils::NormalizeAngle(first.a_dir);
                first.x_dir = Utils::NormalizeAngle(first.x_dir);
            }
            std::vector<double> x(n);
            std::vector<std::vector<double>> values(5, std::vector<double>(n));
            std::vector<std::int32_t> statuses(n);
            std::vector<shot_summary_struct> shots;
            for (std::size_t k = 0; k < n; ++k) {
                const Domain::SPS::point_struct& p = line.points[k];
                const Domain::current_data_point_struct& c = p.current().Get();
                x[k] = static_cast<double>(k);
                shots.emplace_back(static_cast<std::int32_t>(p.pointNumber), x[k]);
                double absDir = c.a_dir * RadToDeg, xDir = c.x_dir * RadToDeg;
                if (k > 0) {
                    // The previous value is the one already unwrapped in values, not the raw
                    // direction of the shot before, so full turns carry on along the line.
                    absDir = Domain::UnwrapDegreesToPrevious(absDir, values[0][k - 1]);
                    xDir = Domain::UnwrapDegreesToPrevious(xDir, values[2][k - 1]);
                }
                values[0][k] = absDir;
                values[1][k] = c.a_spd;
                values[2][k] = xDir;
                values[3][k] = std::fabs(c.x_spd);
                values[4][k] = c.doff;
                statuses[k] = c.has_data ? WithData : WithoutData;
            }
            // The span is the highest shot index over all lines: lines of 101 and 51 shots give
            // 100. The test for n > 0 keeps the unsigned n - 1 from wrapping on an empty line.
            span = std::max(span, static_cast<std::int32_t>(n > 0 ? n - 1 : 0));
            builder.AddPlot(line.name, x, values, statuses);
            summaries.push_back(std::move(shots));
        }
    }
    multiplot_parms_struct parms = builder.Build();
    parms.ShotSummaries = std::move(summaries);
    parms.XSpan = span;
    parms.AttributeFile = MultiplotParms::StandardAttributePath();
    parms.SettingsFile = MultiplotParms::StandardSettingsPath();
    return parms;
}

void CurrentPlot::SetViewer(Viewer viewer) { InstalledViewer() = std::move(viewer); }

QWidget* CurrentPlot::Show() {
    multiplot_parms_struct parms = BuildParms();
    // No viewer takes over the record on this path, so its arrays are freed here.
    if (parms.NumPlots == 0 || !InstalledViewer()) {
        FreeMultiplotArrays(parms);
        return nullptr;
    }
    return InstalledViewer()(parms);
}
