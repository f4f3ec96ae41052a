#pragma once
// The project's handle on its QC database "QC.DB" (in the project's "Database" folder): stores each
// processed line with its results, reads them back, removes what no longer belongs to the project
// and puts stored comparison values back onto lines in memory. Built per task on the caller's stack;
// failures go to the error list, nothing raises.
#include "app/ModuleErrorHandler.h"
#include "domain/QCRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Domain::SPS {
template <std::size_t N>
class FixedReals;
class TLineData;
std::string QCLineName(const TLineData& line);
std::vector<std::string> QCLineNames(const std::vector<const TLineData*>& lines);
}  // namespace Domain::SPS

namespace DB {

class QCDB;

// What putting stored comparison values back needs of a line in memory. Point i is the i-th point of
// the line; its compare values are the list that attribute types 11 to 13 read.
class CompareValueLine {
public:
    virtual ~CompareValueLine() = default;
    virtual char RecordType() const = 0;
    // The line's QC name (Domain::SPS::QCLineName), as the database stores it.
    virtual std::string Name() const = 0;
    virtual std::string FilePath() const = 0;
    virtual std::size_t PointCount() const = 0;
    virtual double PointNumber(std::size_t i) const = 0;
    virtual std::int32_t PointIndex(std::size_t i) const = 0;
    virtual double Easting(std::size_t i) const = 0;
    virtual double Northing(std::size_t i) const = 0;
    // Point i's compare values, to be written.
    virtual Domain::SPS::FixedReals<3>& CompareValues(std::size_t i) = 0;
    virtual void ClearCompareValues(std::size_t i) = 0;

protected:
    CompareValueLine() = default;
    CompareValueLine(const CompareValueLine&) = default;
    CompareValueLine& operator=(const CompareValueLine&) = default;
};

// An SPS line in memory seen through its fields: recordType, filePath and points, each point with
// pointNumber, pointIndex, easting, northing and compareValues; and its QC name.
template <class Line>
class LineFieldsView final : public CompareValueLine {
public:
    LineFieldsView(Line& line, std::string qcName) : line_(line), qcName_(std::move(qcName)) {}
    char RecordType() const override { return line_.recordType; }
    std::string Name() const override { return qcName_; }
    std::string FilePath() const override { return line_.filePath; }
    std::size_t PointCount() const override { return line_.points.size(); }
    double PointNumber(std::size_t i) const override { return line_.points[i].pointNumber; }
    std::int32_t PointIndex(std::size_t i) const override { return line_.points[i].pointIndex; }
    double Easting(std::size_t i) const override { return line_.points[i].easting; }
    double Northing(std::size_t i) const override { return line_.points[i].northing; }
    Domain::SPS::FixedReals<3>& CompareValues(std::size_t i) override { return line_.points[i].EditCompareValues(); }
    void ClearCompareValues(std::size_t i) override { line_.points[i].ClearCompareValues(); }

private:
    Line& line_;
    std::string qcName_;
};

class QCDBManager : public App::ModuleErrorHandler {
public:
    // Creates the "Database" folder and creates or upgrades the database file in it.
    explicit QCDBManager(const std::string& projectFolder);
    // Closes a database that a caller left open.
    ~QCDBManager();
    QCDBManager(const QCDBManager&) = delete;
    QCDBManager& operator=(const QCDBManager&) = delete;

    const std::string& Path() const { return path_; }
    // No file existed at Path() when the manager was built.
    bool IsNewDatabase() const { return newDatabase_; }
    // The connection of a run; null when none is open.
    QCDB* Database() const { return database_.get(); }

    // --- A QC run: open once, write each line, close ---------------------------------------------

    // False when one is open already (it stays open) or the file does not open.
    bool OpenDatabase();
    void CloseDatabase();
    // The line, its points and all its results in one transaction on the open database. Any failure
    // rolls the whole line back, so what an earlier run stored for it stays as it was. On success the
    // records carry the ids of their rows.
    bool WriteLineResults(qc_line_struct& line, std::vector<qc_results_struct>& results);
    // The line record and its points on a connection of its own, in one transaction.
    bool WriteLinePoints(qc_line_struct& line);

    // The steps of a line write, inside the caller's transaction. WriteLine updates the stored line of
    // the same name and file name (or inserts it) and replaces its points; WriteResult deletes the
    // stored results of the same QC item on the line and inserts the result; WriteSeries inserts
    // series i of a result whose row has been inserted.
    bool WriteLine(QCDB& db, qc_line_struct& line);
    bool WriteResult(QCDB& db, const qc_line_struct& line, qc_results_struct& result);
    bool WriteSeries(QCDB& db, const qc_results_header_struct& header, qc_results_struct& result, std::size_t i);

    // --- Reading (each call opens a read-only connection of its own) ------------------------------

    // The line found by name and file name (file name without folder) with its points, then its
    // results appended to the vector, from one consistent state of the file. False when the line,
    // its points or its results are not there.
    bool ReadLineResults(qc_line_struct& line, std::vector<qc_results_struct>& results, bool withValues,
                         bool withTests);
    // The stored line record (and on request its points) into the line.
    bool ReadLinePoints(qc_line_struct& line, bool withPoints);
    bool ReadLine(QCDB& db, qc_line_struct& line, bool withPoints);
    // The results of a line whose id has been read, appended to the vector; false when there are none.
    bool ReadResults(const qc_line_struct& line, std::vector<qc_results_struct>& results, bool withValues,
                     bool withTests);
    bool ReadResults(QCDB& db, const qc_line_struct& line, std::vector<qc_results_struct>& results,
                     bool withValues, bool withTests);

    // --- Clean-up --------------------------------------------------------------------------------

    // True when the stored result is that of one of the configured items (same identity as a run
    // stores for it).
    static bool IsConfiguredResult(const qc_results_header_struct& row,
                                   const std::vector<std::vector<std::string>>& configuredItems);

    // --- Stored comparison values ------------------------------------------------------------------

    // Compare mode: first code 11, 12 or 13, or second code 14, 15 or 16.
    static bool IsCompareMode(std::int32_t firstCode, std::int32_t secondCode);
    // Empties every point's compare values; in compare mode fills them from the line's stored
    // comparison results, three values to a point that a result reaches (a no-value where its series
    // has none), none to the others. A stored value goes to the point with the
    // stored point's number and index, and only while that point is where it was when the QC ran.
    // True when stored results were read.
    bool LoadLineCompareValues(CompareValueLine& line, std::int32_t firstCode, std::int32_t secondCode);
    // The same for many lines from one read of the database: each table the values come from is
    // read once, in the order of the stored lines, whatever the number of lines. True when the
    // database was read.
    bool LoadCompareValues(const std::vector<CompareValueLine*>& lines, std::int32_t firstCode,
                           std::int32_t secondCode);
    // The same for SPS lines (Domain::SPS::TLineData).
    template <class Line>
        requires(!std::is_base_of_v<CompareValueLine, Line>)
    bool LoadLineCompareValues(Line& line, std::int32_t firstCode, std::int32_t secondCode) {
        LineFieldsView<Line> view(line, Domain::SPS::QCLineName(line));
        return LoadLineCompareValues(view, firstCode, secondCode);
    }
    template <class Line>
        requires(!std::is_base_of_v<CompareValueLine, Line>)
    bool LoadCompareValues(const std::vector<Line*>& lines, std::int32_t firstCode, std::int32_t secondCode) {
        std::vector<std::string> names = Domain::SPS::QCLineNames(std::vector<const Line*>(lines.begin(), lines.end()));
        std::vector<LineFieldsView<Line>> views;
        views.reserve(lines.size());
        std::vector<CompareValueLine*> seen;
        seen.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            seen.push_back(&views.emplace_back(*lines[i], std::move(names[i])));
        return LoadCompareValues(seen, firstCode, secondCode);
    }

private:
    std::unique_ptr<QCDB> OpenReadOnly();

    // Writing a line again replaces its stored rows in place: unchanged rows stay as they are,
    // changed ones are updated under their ids, and only rows gained or lost are inserted or deleted.
    // stored: the line was found (by name and file name) rather than inserted.
    bool WriteLineRecord(QCDB& db, qc_line_struct& line, bool& stored);
    bool ReplacePoints(QCDB& db, qc_line_struct& line);
    bool WriteResults(QCDB& db, const qc_line_struct& line, std::vector<qc_results_struct>& results, bool lineStored);
    bool InsertResult(QCDB& db, const qc_line_struct& line, qc_results_struct& result);
    bool InsertPointIndexes(QCDB& db, const qc_line_struct& line, const qc_results_header_struct& header,
                            const qc_results_struct& result);
    bool ReplaceResult(QCDB& db, const qc_line_struct& line, const qc_results_header_struct& stored,
                       qc_results_struct& result);
    bool ReplaceSeries(QCDB& db, const qc_results_header_struct& header, qc_results_struct& result, std::size_t i,
                       const qc_series_struct& stored);
    bool ReplaceValues(QCDB& db, const qc_series_struct& series, const std::string& failure);
    bool ReplaceTests(QCDB& db, const qc_series_struct& series, std::vector<qc_test_result_struct>& tests,
                      const std::string& failure);

    std::string path_;
    bool newDatabase_ = false;
    std::unique_ptr<QCDB> database_;
};

}  // namespace DB
