#pragma once
// A small in-memory survey for the map tests: source, receiver and relation files built record by
// record, without reading SPS text.
#include <memory>
#include <vector>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/SurveyFiles.h"

namespace MapTest {

struct Survey {
    std::vector<std::unique_ptr<Domain::SPS::TFileData>> owned;
    Map::SurveyFiles files;

    Domain::SPS::TFileData& AddFile(int category, std::int32_t colour) {
        owned.push_back(std::make_unique<Domain::SPS::TFileData>());
        Domain::SPS::TFileData& f = *owned.back();
        f.isShown = true;
        f.loaded = true;
        f.drawColour = colour;
        f.revision = 2;
        if (category < 0)
            files.relations.push_back(&f);
        else
            files.Points(category).push_back(&f);
        return f;
    }
    static Domain::SPS::TLineData& AddLine(Domain::SPS::TFileData& f, double lineNumber) {
        f.lines.emplace_back();
        f.lines.back().lineNumber = lineNumber;
        f.lines.back().name = std::to_string(static_cast<int>(lineNumber));
        return f.lines.back();
    }
    static Domain::SPS::point_struct& AddPoint(Domain::SPS::TLineData& l, double number, double e, double n,
                                                int index = 1) {
        l.points.emplace_back();
        auto& p = l.points.back();
        p.pointNumber = number;
        p.easting = e;
        p.northing = n;
        p.pointIndex = index;
        p.pointCode = "P1";
        p.attributes.resize(6);
        return p;
    }
    static void AddRelation(Domain::SPS::TLineData& xLine, double srcPoint, int srcIndex, double rcvLine, double from,
                            double to, int rcvIndex = 1) {
        xLine.relations.emplace_back();
        auto& r = xLine.relations.back();
        r.srcPointNumber = srcPoint;
        r.srcPointIndex = srcIndex;
        r.rcvLineNumber = rcvLine;
        r.fromReceiver = from;
        r.toReceiver = to;
        r.rcvIndex = rcvIndex;
    }
};

// Sources on line 100 at x = 0..4 (y = 0), receivers on lines 1 and 2 at x = 0..9 (y = 10, 20);
// shot 2 records receivers 1 to 5 of line 1 and 3 to 4 of line 2, shot 3 receivers 4 to 8 of line 1.
inline void BuildSpread(Survey& s) {
    auto& src = s.AddFile(Map::CAT_SOURCE, 0x0000FF);
    auto& sl = Survey::AddLine(src, 100);
    for (int i = 0; i < 5; ++i) Survey::AddPoint(sl, i, i * 100.0, 0);
    auto& rcv = s.AddFile(Map::CAT_RECEIVER, 0x00FF00);
    for (int l = 1; l <= 2; ++l) {
        auto& rl = Survey::AddLine(rcv, l);
        for (int i = 0; i < 10; ++i) Survey::AddPoint(rl, i, i * 100.0, l * 1000.0);
    }
    auto& x = s.AddFile(-1, 0);
    auto& xl = Survey::AddLine(x, 100);
    Survey::AddRelation(xl, 2, 1, 1, 1, 5);
    Survey::AddRelation(xl, 2, 1, 2, 4, 3);  // from and to in either order
    Survey::AddRelation(xl, 3, 1, 1, 4, 8);
}

}  // namespace MapTest
