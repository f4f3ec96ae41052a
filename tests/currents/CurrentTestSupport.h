#pragma once
// A project state with hand-made source lines in a scratch folder, for the current tests.
#include "currents/CurrentData.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace CurrentTest {

struct Survey {
    TestSupport::TempDir dir;
    std::unique_ptr<App::OpenProjectState> state = std::make_unique<App::OpenProjectState>();

    Survey() {
        state->AllocateSlots();
        state->ProjParms.DIR = dir.Path().string();
        state->ProjParms.StartDate = "20/12/2023";
        state->ProjParms.Current.CrosslineCurrentThreshold = 1.0;
        state->ProjParms.Current.OfflineThreshold = 1.0;
        state->ProjParms.Current.MinConsecSPs = 3;
    }
    // A loaded source file of the given name in slot i.
    Domain::SPS::TFileData& File(int i, const std::string& name) {
        Domain::SPS::TFileData& f = state->SFileData[static_cast<std::size_t>(i)];
        f.loaded = true;
        f.name = name;
        f.fullPath = dir.File(name);
        state->NumSFiles = std::max(state->NumSFiles, i + 1);
        return f;
    }
    static Domain::SPS::TLineData& Line(Domain::SPS::TFileData& f, const std::string& name, int shots, int day,
                                        int hour, int minute) {
        // References to earlier lines stay valid while a test builds up to 16.
        if (f.lines.empty()) f.lines.reserve(16);
        Domain::SPS::TLineData& line = f.lines.emplace_back();
        line.name = name;
        line.recordType = 'S';
        line.lineNumber = 1000;
        for (int k = 0; k < shots; ++k) {
            Domain::SPS::point_struct p;
            p.pointNumber = 101 + k;
            p.pointIndex = 1;
            p.easting = 1000.0 + 25.0 * k;
            p.northing = 5000.0;
            p.dayOfYear = day;
            p.hour = hour;
            p.minute = minute;
            p.seconds = 0;
            p.hasTime = true;
            p.attributes.resize(6);
            line.points.push_back(p);
        }
        return line;
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// A CSV current file over the demo's acquisition (15 December 2026, 07:55 to 08:40): one record a
// minute, the vessel going north at 2 m/s, the current setting east at 1 m/s. The header comes with
// a byte-order mark, other case and a quoted column.
inline std::string WriteDemoCurrents(const std::filesystem::path& folder) {
    std::string text = "\xEF\xBB\xBF" "DATE_TIME,\"Note, free\",gpsEast,GPSNorth,Lat,Lon,LayerVel_avg,LayerDir_avg\r\n";
    for (int m = 0; m <= 45; ++m) {
        char line[160];
        const int minute = 55 + m;
        std::snprintf(line, sizeof line, "2026-12-15T%02d:%02d:00,\"ok, %d\",0,2,55.9,11.5,1.0,%d\r\n", 7 + minute / 60,
                      minute % 60, m, 80 + m % 20);
        text += line;
    }
    const std::filesystem::path path = folder / "currents.csv";
    TestSupport::WriteFileBytes(path, text);
    return path.string();
}

}  // namespace CurrentTest
