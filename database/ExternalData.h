#pragma once
// External data files: the parameters that describe one (its type, format string, delimiters),
// the format string parsed into fields and validated, the cutting of a record into field texts,
// the description shown to the user, and the reader of text files into records.
#include "app/Definitions.h"
#include "app/ModuleErrorHandler.h"
#include "shapefiles/GraphicsFileCoordConverter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {
class DXFFileReader;
}
namespace App::Shapefiles {
class ShapeFileReader;
}

namespace Domain::SPS {
class IReadProgress;
}

namespace Domain {

enum ExdatType : std::int32_t { TimeOrSP = 0, Points = 1, Lines = 2, Bathymetry = 3 };
bool IsCoordinateType(std::int32_t type);

enum ExdatFieldCode : std::int32_t {
    Ignore = 0,
    Year,
    DayOfYear,
    Month,
    DayOfMonth,
    Hour,
    Minute,
    Second,
    Value,
    LineName,
    SP,
    Easting,
    Northing,
    Depth,
    LatDegrees,
    LatMinutes,
    LatSeconds,
    LatHemisphere,
    LonDegrees,
    LonMinutes,
    LonSeconds,
    LonHemisphere,
    PointNumber,
};

struct ExdatParms {
    std::int32_t Type = TimeOrSP;
    std::string DataFilePath;
    std::string Format;
    bool Delimited = false;
    // A tab is held as a tab character.
    std::string Delimiter = ",";
    // 1-based number of the first text record to read.
    std::int32_t StartRecord = 1;
    bool ColonAsDelimiter = false;
    bool PolylineEndpointsOnly = true;
    std::string DBFieldNameForLineName = "LineName";
    std::string DBFieldNameForFSP = "FSP";
    std::string DBFieldNameForLSP = "LSP";
    std::string DBFieldNameForSP = "SP";
    bool UseLineNames = false;
    bool UsePointNumbers = false;
};

struct ExdatField {
    std::int32_t Start = 0;
    std::int32_t Width = 0;
    std::int32_t Code = Ignore;
};

struct ExdatData {
    std::string Name;
    double SP = 0.0;
    std::int32_t Geographic = 0;
    // Easting, or longitude in degrees when Geographic.
    double X = 0.0;
    // Northing, or latitude in degrees when Geographic.
    double Y = 0.0;
    double Z = 0.0;
    double PointNumber = 0.0;
    double Value = 0.0;
    // Day-based date-time, whole seconds; 0 when the format has no time field.
    double Time = 0.0;
};

class ExternalDataFormat : public App::ModuleErrorHandler {
public:
    explicit ExternalDataFormat(const ExdatParms& parms);

    void Parse(std::string_view format);
    std::int32_t GetFieldCode(char letter, bool monthSwitch) const;
    void Validate();
    // The field texts of one record, one per field until the record ends.
    std::vector<std::string> CutRecord(std::string_view record) const;

    const ExdatParms& Parms() const { return parms_; }
    const std::vector<ExdatField>& Fields() const { return fields_; }
    bool HasSP = false;

private:
    ExdatParms parms_;
    std::vector<ExdatField> fields_;
};

// The text that documents the format letters of a data type.
std::string FormatDescription(std::int32_t type, bool useLineNames, bool usePointNumbers);

// The delimiter as the user types it: a tab is "^t"; an empty delimiter shows as ",".
std::string DelimiterToText(const std::string& delimiter);
std::string DelimiterFromText(const std::string& text);

// The first lines of a text data file for a preview, byte-order marks removed; none for a missing
// or unreadable file or a shapefile or DXF file.
std::vector<std::string> ReadPreviewLines(const std::string& path, int maxLines = 1000);

// The characters of a preview line that the format characters from selectionStart (from 0) over
// selectionLength describe: the same columns for a fixed-width format, the delimited fields that
// those format fields stand for otherwise. Always at least one character long.
struct TextRange {
    int Start = 0;
    int Length = 0;
};
TextRange PreviewHighlight(const ExdatParms& parms, std::string_view line, int selectionStart, int selectionLength);

// A year of the record: 0 the reference year; below 100 the year of that ending nearest the
// reference year, from 50 years before it to 49 after (99 is 1999 when the reference is 2026).
int FullYear(int year, int referenceYear);

class ExternalDataReader : public App::ModuleErrorHandler {
public:
    explicit ExternalDataReader(const ExdatParms& parms);
    // 0 is the current year.
    void SetReferenceYear(int year);
    bool Read(std::vector<ExdatData>& records);
    bool ReadInExtents(std::vector<ExdatData>& records, const extents_struct& extents);
    static int MonthFromText(std::string_view text);
    // Appends a record of a graphics file's point: the name, the SP when given, the coordinates as
    // the file holds them; every other field 0.
    static void AddGraphicsRecord(std::vector<ExdatData>& records, const std::string& name, double x, double y,
                                  std::optional<double> sp);
    const ExdatParms& Parms() const { return parms_; }
    // Brings a shapefile's coordinates into the target system as the map does (its ".prj"
    // checked, a file the converter refuses not read, vertices it cannot take left out); without
    // one they are taken as they stand.
    void SetConverter(std::unique_ptr<App::GraphicsFileCoordConverter> converter) { converter_ = std::move(converter); }
    // Told every 1000 lines of a text file; its false stops the read, which then gives no records.
    void SetProgress(Domain::SPS::IReadProgress* progress) { progress_ = progress; }
    bool Stopped() const { return stopped_; }

private:
    bool ReadTextFile(std::vector<ExdatData>& records, const extents_struct& extents);
    // Shapefiles: polylines as lines (type 2), points and polygon vertices as points (type 1).
    bool ReadLines(std::vector<ExdatData>& records);
    bool ReadPoints(std::vector<ExdatData>& records);
    // Reads the shapes and the attribute field names; false with the reader's messages taken over.
    bool OpenShapes(App::Shapefiles::ShapeFileReader& reader, std::vector<std::string>& names);
    // DXF drawings: each segment of a LINE, polyline or hatch boundary as a line of two points
    // (type 2), each POINT as a point (type 1). Entities the drawing reader left out are warnings.
    bool ReadDXFLines(std::vector<ExdatData>& records);
    bool ReadDXFPoints(std::vector<ExdatData>& records);
    bool OpenDrawing(App::DXFFileReader& reader);

    ExdatParms parms_;
    int referenceYear_ = 0;
    std::unique_ptr<App::GraphicsFileCoordConverter> converter_;
    Domain::SPS::IReadProgress* progress_ = nullptr;
    bool stopped_ = false;
};

}  // namespace Domain
