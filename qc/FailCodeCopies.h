#pragma once
// The fail-code SPS copies of a QC run: per SPS file, one copy holding every processed line of it
// with the fail codes of its failed points written into the point codes. Lines are gathered while
// the run goes on and written once at its end.
#include "domain/QCRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace QC {

class FailCodeCopies {
public:
    // precedence: fail-code characters, the first the strongest.
    FailCodeCopies(std::string folder, std::string precedence);
    ~FailCodeCopies();
    FailCodeCopies(const FailCodeCopies&) = delete;
    FailCodeCopies& operator=(const FailCodeCopies&) = delete;

    // "Swath12.s01" gives "Swath12.fail_codes.s01"; the crosslines of the two kinds have names
    // of their own.
    static std::string CopyName(const Domain::SPS::TLineData& line);

    // A copy of the line with the failed points' codes, into the copy of its file; the replaced code
    // of each failed point is recorded in the results. header: the H26 block of the line's category.
    void Add(const Domain::SPS::TLineData& line, std::vector<qc_results_struct>::iterator first,
             std::vector<qc_results_struct>::iterator last, const std::vector<std::string>& header);
    // Writes every copy; false when any could not be written, each failure named in errors.
    bool WriteAll(std::vector<std::string>& errors);

    const std::string& Folder() const { return folder_; }
    const std::string& Precedence() const { return precedence_; }

private:
    struct Copy {
        std::unique_ptr<Domain::SPS::TFileData> file;
        std::vector<std::string> headers;
    };
    std::string folder_;
    std::string precedence_;
    // By copy name, so that lines of one file gather in one copy.
    std::map<std::string, Copy> copies_;
};

}  // namespace QC
