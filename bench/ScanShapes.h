#pragma once
// The generated surveys of the scan benchmarks' four shapes, each of about a given number of source +
// receiver + relation records:
//   usual     - source and receiver lines of 1,000 points, ten relation records of 240 stations per shot
//               (the shape of bench/scan.cpp);
//   short     - lines of 10 points, ten records of a whole receiver line per shot;
//   long      - six source lines over a small receiver spread of 16 lines of 100 stations, four records
//               of a whole receiver line per shot: every receiver is reached by a quarter of all shots;
//   wide      - 100 lines of 100 shots, each shot 50 records of a whole receiver line of 1,000 stations.
// The files are written once per shape and size to a temporary folder removed at exit (VELMOR_BENCH_DIR
// keeps them, with the reports, in a folder per shape and size there, for comparing outputs before
// and after a change).
#include "ScanBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ScanShapes {

struct shape_struct {
    const char* name;
    long sourceLines, shotsPerLine, receiverLines, stationsPerLine, recordsPerShot, spread;
};

// The shape with its line counts scaled so that the three kinds hold `records` records together.
inline shape_struct Scaled(int kind, long records) {
    switch (kind) {
        case 0: {  // S = R = L x 1000, X = 10 S: 12,000 records per line pair
            const long lines = std::max(1L, records / 12000);
            return {"usual", lines, 1000, lines, 1000, 10, 240};
        }
        case 1: {
            const long lines = std::max(1L, records / 120);
            return {"short", lines, 10, lines, 10, 10, 10};
        }
        case 2: {  // S = 6 n, R = 1,600, X = 4 S
            const long shots = std::max(1L, (records - 1600) / 30);
            return {"long", 6, shots, 16, 100, 4, 100};
        }
        default: {  // S = 100 x 100, X = 50 S, the rest receivers
            const long receiverLines = std::max(1L, (records - 510000) / 1000);
            return {"wide", 100, 100, receiverLines, 1000, 50, 1000};
        }
    }
}

class Survey {
public:
    // The survey of that shape and about that many records, made once per process; the variable
    // named, when set, gives the records instead.
    static Survey& Get(int kind, const char* recordsVariable, long defaultRecords) {
        static std::map<std::pair<int, long>, std::unique_ptr<Survey>> surveys;
        const char* text = std::getenv(recordsVariable);
        const long records = text ? std::max(1000L, std::atol(text)) : defaultRecords;
        auto& survey = surveys[{kind, records}];
        if (!survey) survey.reset(new Survey(Scaled(kind, records), records));
        return *survey;
    }
    ~Survey() {
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(folder_, ignored);
    }
    shape_struct shape;
    std::string sources, receivers, relations, report;
    long records = 0;

private:
    Survey(const shape_struct& s, long asked) : shape(s) {
        folder_ = ScanBench::SurveyFolder(std::string("shape-") + s.name + "-" + std::to_string(asked), keep_);
        sources = (folder_ / "survey.sps").string();
        receivers = (folder_ / "survey.rps").string();
        relations = (folder_ / "survey.xps").string();
        report = (folder_ / "scan.txt").string();
        records = s.sourceLines * s.shotsPerLine * (1 + s.recordsPerShot) + s.receiverLines * s.stationsPerLine;
        if (keep_ && std::filesystem::exists(relations)) return;
        // Receivers lie 500 km north of the shots, so that a click finds the one it aims at.
        const auto point = [](std::FILE* out, char type, double line, double number, long place, long row, long time) {
            char easting[16];
            std::snprintf(easting, sizeof easting, "%9.1f", 600000.0 + static_cast<double>(place % 40000) * 12.5);
            std::fprintf(out, "%c%10.2f%10.2f  %dG1%4d%4.1f%4d%2d%6.1f%s%10.1f%6.1f%3d%02d%02d%02d\r\n", type, line,
                         number, 1, 0, 0.0, 0, 0, 0.0, easting, (type == 'S' ? 6500000.0 : 7000000.0) + static_cast<double>(row) * 50.0, 25.0,
                         1 + static_cast<int>(row % 365), static_cast<int>(time / 3600), static_cast<int>(time / 60 % 60),
                         static_cast<int>(time % 60));
        };
        std::FILE* out = std::fopen(sources.c_str(), "wb");
        for (long l = 0; l < s.sourceLines; ++l)
            for (long p = 0; p < s.shotsPerLine; ++p) point(out, 'S', 10000.0 + l, 10000.0 + p, p, l, p % 86400);
        std::fclose(out);
        out = std::fopen(receivers.c_str(), "wb");
        for (long l = 0; l < s.receiverLines; ++l)
            for (long p = 0; p < s.stationsPerLine; ++p) point(out, 'R', 1000.0 + l, 2000.0 + p, p, l, 0);
        std::fclose(out);
        out = std::fopen(relations.c_str(), "wb");
        long fieldRecord = 0;
        for (long l = 0; l < s.sourceLines; ++l)
            for (long p = 0; p < s.shotsPerLine; ++p) {
                ++fieldRecord;
                for (long k = 0; k < s.recordsPerShot; ++k) {
                    const long receiverLine = (l * s.shotsPerLine + p + k) % s.receiverLines;
                    const long room = std::max(1L, s.stationsPerLine - s.spread + 1);
                    const long from = 2000 + (p % room);
                    std::fprintf(out, "X%6d%8ld11%10.2f%10.2f1%5ld%5ld1%10.2f%10.2f%10.2f1\r\n", 1,
                                 fieldRecord % 100000000, 10000.0 + l, 10000.0 + p, k * s.spread + 1,
                                 k * s.spread + s.spread, 1000.0 + receiverLine, static_cast<double>(from),
                                 static_cast<double>(from + s.spread - 1));
                }
            }
        std::fclose(out);
    }
    std::filesystem::path folder_;
    bool keep_ = false;
};

}  // namespace ScanShapes
