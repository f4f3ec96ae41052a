/*
 * Turns the source or receiver records of one survey file into a point shapefile. ExportShapefile
 * finds the first record of the wanted type, then gathers consecutive records with the same line
 * name and point number into groups, and writes or skips a whole group at a time. The Read methods
 * cut fixed columns out of a record, chosen by the member revision, which ExportShapefile sets
 * before it calls them. Points whose values do not fit the table are left out and reported, and
 * the remaining ones are still written.
 */
#include "domain/SPSShapeExport.h"

#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSUtils.h"
#include "shapefiles/ShapeFileWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace Domain::SPS {

namespace {

using Fields::Cut;

// Points left out are named one by one up to this many, then counted.
constexpr int MAX_POINT_MESSAGES = 20;

std::string Text(const std::string& record, int column, int width) { return std::string(Cut(record, column, width)); }

std::string Trimmed(const std::string& text)
{
    // The length runs from the first to the last non-blank: "  151.5 " has them at 2 and 6, so 5
    // characters are kept. An all-blank text is caught first, because substr throws when it starts
    // at npos.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool SPSConverter::ReadLineName(const std::string& record, std::string& name) const {
    name = Text(record, 2, revision == Revision10 ? 16 : 10);
    return true;
}

std::string SPSConverter::PointNumberText(const std::string& record) const {
    return revision == Revision10 ? Text(record, 18, 8) : Text(record, 12, 10);
}

bool SPSConverter::ReadPointNumber(const std::string& record, double& pointNumber) const {
    pointNumber = revision == Revision10 ? Fields::Real(record, 18, 8) : Fields::Real(record, 12, 10);
    return true;
}

bool SPSConverter::ReadPointPosition(const std::string& record, double& pointNumber, double& easting,
                                     double& northing, double& depth) const {
    ReadPointNumber(record, pointNumber);
    easting = Fields::Real(record, 47, 9);
    northing = Fields::Real(record, 56, 10);
    depth = Fields::Real(record, revision == Revision10 ? 33 : 31, 4);
    return true;
}

bool SPSConverter::ReadPointAttributes(const std::string& record, double& pointNumber,
                                       App::Shapefiles::DBRecordSPSPoint& values) const {
    const bool rev1 = revision == Revision10;
    // Columns of the fields between the point number and the coordinates shift by two.
    const int shift = rev1 ? 0 : -2;
    ReadPointNumber(record, pointNumber);
    // Survey files are 8-bit; the table holds UTF-8.
    values.Type = Utils::EightBitToUtf8(Text(record, 1, 1));
    ReadLineName(record, values.LineName);
    values.LineName = Utils::EightBitToUtf8(values.LineName);
    values.ID = pointNumber;
    values.Index = Fields::Integer(record, rev1 ? 26 : 24, 1);
    values.Code = Utils::EightBitToUtf8(Text(record, 27 + shift, 2));
    values.StaticCorr = Fields::Integer(record, 29 + shift, 4);
    values.PointDepth = Fields::Real(record, 33 + shift, 4);
    values.SeisDatum = Fields::Integer(record, 37 + shift, 4);
    values.UpholeTime = Fields::Integer(record, 41 + shift, 2);
    // The shift alone is not enough here: the field starts two columns earlier but is also two
    // wider, 41 to 46 against 43 to 46, so the coordinates start at column 47 in both layouts.
    values.WaterDepth = rev1 ? Fields::Real(record, 43, 4) : Fields::Real(record, 41, 6);
    values.Easting = Fields::Real(record, 47, 9);
    values.Northing = Fields::Real(record, 56, 10);
    values.SurfElev = Fields::Real(record, 66, 6);
    values.DayofYear = Fields::Integer(record, 72, 3);
    char time[64];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", Fields::Integer(record, 75, 2), Fields::Integer(record, 77, 2),
                  Fields::Integer(record, 79, 2));
    values.Time = time;
    return true;
}

bool SPSConverter::ExportShapefile(int fileRevision, const std::string& input, const std::string& output,
                                   int interval, char recordType) {
    revision = fileRevision;
    std::FILE* file = std::fopen(input.c_str(), "rb");
    if (!file) {
        Utils::ShowFileAccessErrorAnsi(input.c_str());
        return false;
    }
    std::error_code error;
    const auto size = static_cast<long>(std::filesystem::file_size(input, error));

    App::Shapefiles::ShapeFileWriter writer(output, 1, 2);
    writer.CreateDBF(App::Shapefiles::ShapeFileWriter::LayoutSPSPoint, false, false, 0);
    std::int32_t counter = 0;
    int leftOut = 0;
    const auto writeGroup = [&](const std::vector<std::string>& group) {
        for (const std::string& record : group) {
            double number = 0.0, easting = 0.0, northing = 0.0, depth = 0.0;
            ReadPointPosition(record, number, easting, northing, depth);
            App::Shapefiles::DBRecordSPSPoint values;
            ReadPointAttributes(record, number, values);
            // A value that does not fit its field would fail the whole set: that point is left
            // out and named, the others are exported.
            std::string problem;
            if (!App::Shapefiles::ShapeFileWriter::SPSPointRecordFits(values, problem)) {
                // The count goes on past the limit, as the closing message and the result need the
                // full number.
                if (++leftOut <= MAX_POINT_MESSAGES)
                    AddError(input + ": line " + Trimmed(values.LineName) + " point " +
                             Trimmed(PointNumberText(record)) + " was not exported: " + problem);
                continue;
            }
            writer.WritePoint(counter, {easting, northing, depth, number});
            writer.WriteSPSPointRecord(counter, values);
            // Advances just for written points, so a shape and its table row share a number and no
            // gaps arise.
            ++counter;
        }
    };

    char buffer[96];
    std::string hand;
    bool found = false;
    while (!found && !std::feof(file)) {
        if (ReadRecord80Piecewise(buffer, file) <= 0)
            continue;
        const char type = buffer[0];
        if (recordType == 0 && (type == 'S' || type == 'R'))
            recordType = type;
        found = recordType != 0 && type == recordType;
        // The record found is carried over in hand, where the grouping loop below expects its
        // first record.
        hand = buffer;
    }

    if (found) {
        std::string lineName;
        ReadLineName(hand, lineName);
        bool firstOfLine = true;
        bool finished = false;
        std::vector<std::string> group;
        // One turn gathers and handles one group. Stop is asked once per group, so a stop takes
        // effect between groups and not inside one.
        while (!finished && (!Stop || Stop->Record())) {
            bool lastOfLine = false;
            double groupPoint = 0.0;
            for (;;) {
                // From the second group on, hand holds the record that ended the group before,
                // which is the first of this one.
                if (!hand.empty() && hand[0] == recordType)
                    group.push_back(hand);
                ReadPointNumber(hand, groupPoint);
                if (std::ftell(file) >= size) {
                    finished = true;
                    break;
                }
                const int n = ReadRecord80Piecewise(buffer, file);
                if (n <= 0) {
                    finished = true;
                    break;
                }
                hand = buffer;
                // A short record joins the group when its type matches, without the tests.
                if (n < 80)
                    continue;
                std::string name;
                ReadLineName(hand, name);
                if (name != lineName) {
                    lineName = name;
                    // The group gathered so far is the last of its line; hand already belongs to
                    // the next line.
                    lastOfLine = true;
                }
                double number = 0.0;
                ReadPointNumber(hand, number);
                if (number != groupPoint || lastOfLine)
                    break;
            }
            // With interval 10, point 1203 leaves a remainder of 3 and is skipped unless it stands
            // at an end of its line or of the file, while 1210 is kept. The fraction is dropped
            // first, so 1210.5 is kept as well.
            const bool skipped = interval != 0 && static_cast<long long>(std::trunc(groupPoint)) % interval != 0 &&
                                 !firstOfLine && !lastOfLine && !finished;
            if (!skipped)
                writeGroup(group);
            group.clear();
            // A group that closed its line makes the next group the first of a line.
            firstOfLine = lastOfLine;
        }
    }
    std::fclose(file);
    // The input is closed by now, so both ways out leave no open handle. A stopped run must
    // abandon the set before Close would put it in place.
    if (Stop && (Stop->Stopped() || !Stop->Now())) {
        writer.Abandon();
        return false;
    }
    writer.WritePrj(Projection, false);
    const bool written = writer.Close();
    // With 25 points left out, 20 are named one by one and this message speaks of 5 more.
    if (leftOut > MAX_POINT_MESSAGES)
        AddError(input + ": " + std::to_string(leftOut - MAX_POINT_MESSAGES) + " more points were not exported");
    // Taken after Close, so that messages from closing the set can be included.
    TakeMessages(writer, false);
    return written && leftOut == 0;
}

}  // namespace Domain::SPS
