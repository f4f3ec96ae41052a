#pragma once
// The ocean-current tables of the project's QC database: current files with their records, cell data
// and cells, and the current matched to the shots of SPS source lines. Every call opens its own
// connection; names and paths reach SQLite only as bound values.
//
// A current file is found by its full path (two folders may hold files of one name) and stored in
// one transaction: a failure leaves what was stored before. Line data are found by SPS file name and
// line name; a stored shot is put back on the point with its point number and index.
#include "app/ModuleErrorHandler.h"
#include "domain/CurrentRecords.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Domain {

class CurrentStore : public App::ModuleErrorHandler {
public:
    // The QC database of the project folder ("Database/QC.DB"), created when missing.
    explicit CurrentStore(const std::string& projectFolder);

    // The database file itself (a QC database manager's Path()).
    static CurrentStore AtDatabase(const std::string& databasePath) { return CurrentStore(databasePath, 0); }

    const std::string& Path() const { return path_; }

    // Replaces the stored file of the same path with this one, records, data and cells; the ids
    // of the file and its records are written back. All or nothing.
    bool CreateCurrentFile(current_file_struct& file);
    // The stored file of file.path into file (records only when asked). False, file unchanged,
    // when it is not stored or cannot be read whole.
    bool ReadCurrentFile(current_file_struct& file, bool withRecords);

    // The current data of every line of the file, in one transaction.
    bool WriteCurrentLinesData(const SPS::TFileData& file);
    // The stored current data of the files' lines back into their shots, from one read of the stored
    // lines and one of their shots, so that a project's open costs its rows and not the square of its
    // lines. A line with no stored row gets status 0; one whose stored shots are no longer all there
    // gets status 1 and an error. The number of files not read whole (all of them when the database
    // cannot be read).
    std::size_t ReadCurrentLinesData(const std::vector<SPS::TFileData*>& files);

    // The date-time as the tables keep it: two values are the same stored date when they read
    // back alike.
    static bool SameStoredDateTime(double a, double b);

private:
    CurrentStore(std::string databasePath, int) : path_(std::move(databasePath)) {}

    std::string path_;
};

}  // namespace Domain
