#pragma once
// The three kinds of graphics-file reader: shapefiles (with their attribute table), ASCII DXF
// drawings and CSV coordinate lists.
#include <memory>
#include <string>

#include "app/Definitions.h"
#include "map/GraphicsFileReader.h"

namespace App::Shapefiles {
class ShapeFileReader;
struct shPoint_struct;
}

namespace App {

class GraphicsFileReaderSHP : public GraphicsFileReader {
public:
    // The extents limit which shapes are delivered; one without area sets no limit.
    GraphicsFileReaderSHP(const std::string& fileName, const extents_struct& extents);
    ~GraphicsFileReaderSHP() override;

    bool ReadAttributeCounts() override;
    std::int32_t GetFieldCount() override;
    std::int32_t GetRecordCount() override;

    static GR_Point MakePoint(const Shapefiles::shPoint_struct& p, bool hasZM);

    extents_struct extents;
    std::unique_ptr<Shapefiles::ShapeFileReader> shapeReader;

protected:
    bool ReadImpl() override;
    void GetFieldNamesImpl(std::vector<std::string>& names) override;
    bool ReadStringAttributeImpl(std::int32_t record, std::int32_t field, std::string& value) override;
    bool ReadNumberAttributeImpl(std::int32_t record, std::int32_t field, double& value) override;
};

// Polylines arrive as separate two-point lines.
class GraphicsFileReaderDXF : public GraphicsFileReader {
public:
    explicit GraphicsFileReaderDXF(const std::string& fileName) : GraphicsFileReader(fileName) {}

protected:
    bool ReadImpl() override;
};

// One "x,y" pair per line, no header; all points in file order as one polygon.
class GraphicsFileReaderCSV : public GraphicsFileReader {
public:
    explicit GraphicsFileReaderCSV(const std::string& fileName) : GraphicsFileReader(fileName) {}

protected:
    bool ReadImpl() override;
};

}  // namespace App
