#pragma once
// Loads a line's stored QC comparison values from the project's QC database for the attribute
// map. The database is opened only when a comparison attribute is first drawn.
#include <memory>
#include <string>

#include "map/MapDrawing.h"

namespace DB {
class QCDBManager;
}

namespace Map {

class QCLineLoader : public ILineDataLoader {
public:
    explicit QCLineLoader(std::string projectFolder);
    ~QCLineLoader() override;
    void LoadCompareValues(Domain::SPS::TLineData& line, int attribute) override;
    // Current data are read by the current tools into the points; nothing to load here yet.
    void LoadCurrents(Domain::SPS::TLineData&) override {}

private:
    std::string folder_;
    std::unique_ptr<DB::QCDBManager> manager_;
};

}  // namespace Map
