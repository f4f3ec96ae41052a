#pragma once
// The fail-code SPS copies of a QC run: per SPS file, one copy holding its lines with the fail codes
// of their failed points written into the point codes. While the run goes on only the new codes are
// kept, beside the line they belong to; the copies are written once at its end, a line at a time,
// and a copy already in the folder keeps the lines that this run did not process.
//
// A line of the copy is known by the text its records carry in the line columns, as the SPS writer
// labels it for its file; a stored line is replaced by the run's line that gets its text, so that
// each run leaves one copy of each line whatever the names and "Keep linename".
#include "domain/QCRecords.h"
#include "domain/SPSFileData.h"
#include "domain/SPSUtils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QC {

class FailCodeCopies {
public:
    // precedence: fail-code characters, the first the strongest.
    FailCodeCopies(std::string folder, std::string precedence);
    ~FailCodeCopies();
    FailCodeCopies(const FailCodeCopies&) = delete;
    FailCodeCopies& operator=(const FailCodeCopies&) = delete;

    // "Swath12.s01" gives "Swath12.fail_codes.s01"; the crosslines of the two kinds have names
    // of their own. A second SPS file of the same name in another folder gets "Swath12.fail_codes_2.s01"
    // (then _3 ...), each copy naming its SPS file in its header so that later runs find it again.
    static std::string CopyName(const Domain::SPS::TLineData& line, int number = 1);

    // The line with the failed points' codes, into the copy of its file; the replaced code of each
    // failed point is recorded in the results. header: the H26 block of the line's category. The
    // line is read again by WriteAll and must live, its points unchanged, until then.
    void Add(const Domain::SPS::TLineData& line, std::vector<qc_results_struct>::iterator first,
             std::vector<qc_results_struct>::iterator last, const std::vector<std::string>& header);
    // Asked before each copy is read (records 0 of 0) and, as it is written, every few thousand of
    // its records (the copy's path, its place among the copies, the records written and to write);
    // false stops the writing there.
    using Progress = std::function<bool(const std::string& path, std::size_t copy, std::size_t copies,
                                        std::size_t records, std::size_t total)>;
    // Writes every copy; false when any could not be written, each failure named in errors. Once
    // progress stops it, the copy in hand and those after it are not written: each file under
    // their names keeps what it held.
    bool WriteAll(std::vector<std::string>& errors, const Progress& progress = {});
    // After a stopped WriteAll: how far it got, else empty.
    const std::string& StopText() const { return stopText_; }

    const std::string& Folder() const { return folder_; }
    const std::string& Precedence() const { return precedence_; }

private:
    // Consecutive points whose codes begin with the same fail code.
    struct CodeRun {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        char code = ' ';
    };
    // A line of the run: the line and the new first characters of its failed points' codes.
    struct Changed {
        const Domain::SPS::TLineData* line = nullptr;
        std::vector<CodeRun> codes;
    };
    struct Copy {
        // The settings of the SPS file, none of its lines: those of the run are read where they are.
        std::unique_ptr<Domain::SPS::TFileData> file;
        std::vector<std::string> headers;
        // The revision the copy's records are written in, and the line texts over the SPS file's lines.
        std::int32_t revision = Domain::SPS::Revision10;
        Domain::SPS::LineLabels labels{false};
        std::vector<Changed> changed;
    };
    class Feed;
    // The path of the source's copy: the first of its numbered names that no other copy of this run
    // takes and that is free, the source's own copy, or a copy that names no source; a file there
    // that is no copy is the user's and is passed over.
    std::string TargetPath(const Domain::SPS::TLineData& line, const std::string& source) const;
    // Reads the stored copy's lines into the copy's file; false when it cannot be read.
    bool ReadStored(Copy& copy);

    std::string folder_;
    std::string precedence_;
    // By the SPS file's full path: files of the same name in two folders never share a copy.
    std::map<std::string, Copy> copies_;
    std::string stopText_;
};

}  // namespace QC
