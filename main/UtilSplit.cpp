/*
 * Splits SPS files into pieces by line name, point index or point code, in a folder beside each
 * input. SplitSPSFiles settles the revision of each file and hands it to one Splitter, which lives
 * for the whole run. SplitFile reads the records, and whenever the split value changes SwitchTo
 * picks the piece the next lines go to. Pieces are written through atomic writers and take their
 * final names only in Finish. The header records read so far open each new piece.
 */
#include "main/UtilSplit.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace MainUtil {

namespace fs = std::filesystem;

namespace {

// The first column is 1, not 0. A record that ends inside the field gives the part it has, and one
// that ends before it gives an empty view, where substr could throw.
std::string_view ColumnsOfWidth(std::string_view record, std::size_t first, std::size_t count) {
    if (record.size() < first) return {};
    return record.substr(first - 1, count);
}

// A piece being written; its header went in when it was made.
struct Piece {
    // Null for a kept piece, which is therefore also marked Failed so that no line is written to
    // it.
    std::unique_ptr<App::AtomicFileWriter> Writer;
    bool Failed = false;
    bool Kept = false;  // the file there was kept at the question
};

// The header, the open pieces and the current piece belong to one input and are reset by
// SplitFile; taken_, written_ and kept_ last for the run, which is how a later input knows what
// earlier ones did.
class Splitter {
public:
    Splitter(int mode, SplitRunResult& result, const ReplaceAsker& mayReplace)
        : mode_(mode), result_(result), mayReplace_(mayReplace) {}

    // False when the run was cancelled.
    bool SplitFile(const std::string& input, int revision, Domain::SPS::IReadProgress* progress,
                   std::int64_t fileIndex, std::int64_t fileCount) {
        auto source = App::OpenDataSourceFromText(input, Domain::SPS::SPSLineWidth);
        if (!source) {
            result_.Errors.push_back("Cannot open " + input);
            ++result_.NotProcessed;
            // True although nothing was split: the result only says whether the run may go on, and
            // failures are told through the counters and Errors.
            return true;
        }
        // For a ZIP member the pieces take the member's name and extension, while the folder
        // follows the input path.
        const std::string display = source->IsZipMember() ? std::string(source->GetMemberName()) : input;
        const std::string extension = Utils::GetFileExtension(display);
        extension_ = extension.empty() ? std::string() : "." + extension;
        base_ = Utils::ExtractFileBaseName(display);
        folder_ = PieceFolder(input);
        std::error_code error;
        std::error_code ignored;
        fs::create_directories(folder_, error);
        // What counts is whether the folder is there, not what create_directories reported. If it
        // gave no error and there is still no folder, the ENOTDIR text fills the message.
        if (!fs::is_directory(folder_, ignored)) {
            result_.Errors.push_back("Cannot create folder " + folder_ + ": " +
                                     (error ? error.message() : std::strerror(ENOTDIR)));
            ++result_.NotProcessed;
            return true;
        }
        header_.clear();
        pieces_.clear();
        fileFailed_ = false;
        // Clearing the map destroys the piece this pointed to, so the two are reset together.
        current_ = nullptr;
        currentValue_.clear();
        Domain::SPS::StopLook stop(progress, fileIndex, fileCount);
        bool cancelled = false;
        std::string_view line;
        while (source->ReadLine(line) > 0) {
            if (!stop.Record()) {
                cancelled = true;
                break;
            }
            if (!line.empty() && line.front() == 'H') {
                // Held back rather than written: a header record found after data reaches only the
                // pieces opened later.
                header_.emplace_back(line);
                continue;
            }
            const std::string value = SplitValue(mode_, revision, line);
            // The null test makes the first record open a piece even when its value is empty and
            // so equals the cleared currentValue_.
            if (!current_ || value != currentValue_) SwitchTo(value);
            if (current_ && !current_->Failed) WriteLine(current_->Writer->Stream(), line);
        }
        if (source->HasError()) {
            result_.Errors.push_back(source->GetErrorText());
            pieces_.clear();  // a damaged input leaves the pieces of the last good run
            ++result_.NotProcessed;
            return !cancelled;
        }
        // The pieces are all synced before the last look at the stop, and only then put in place: a
        // stop leaves none of this input's new.
        for (auto& [path, piece] : pieces_)
            if (!cancelled && !piece.Kept && !piece.Failed && !SyncOutput(*piece.Writer, result_.Errors)) piece.Failed = true;
        if (cancelled || !stop.Now()) {
            pieces_.clear();
            return false;
        }
        for (auto& [path, piece] : pieces_) Finish(piece, path);
        pieces_.clear();
        current_ = nullptr;
        // One failed piece counts the whole input as not processed, even if its other pieces were
        // put in place.
        fileFailed_ ? ++result_.NotProcessed : ++result_.Processed;
        return true;
    }

private:
    // A kept piece is neither a failure nor an output; it was already listed in Kept.
    void Finish(Piece& piece, const std::string& path) {
        if (piece.Kept) return;
        if (piece.Failed || !CommitOutput(*piece.Writer, result_.Errors))
            fileFailed_ = true;
        else
            result_.Pieces.push_back(path);
    }

    void SwitchTo(const std::string& value) {
        // A line's piece is done when the line changes; holding them all open would run out of
        // file handles on a survey of thousands of lines.
        if (mode_ == SPLIT_BY_LINE_NAME && current_) {
            // Finish must come before erase, which destroys the piece and its writer.
            Finish(*current_, currentPath_);
            pieces_.erase(currentPath_);
            current_ = nullptr;
        }
        currentValue_ = value;
        const std::string part = SafeNamePart(value);
        std::string path;
        if (mode_ == SPLIT_BY_LINE_NAME) {
            // A new piece at every change of line, under the first number not yet used.
            for (int n = 0;; ++n) {
                path = folder_ + "/" + part + "." + std::to_string(n) + extension_;
                std::error_code error;
                if (!pieces_.count(path) && !taken_.count(path) && !fs::exists(path, error)) break;
            }
        } else {
            // No number here: index values 1, 2, 1 give two pieces, the third stretch going on in
            // the first through the lookup below.
            path = folder_ + "/" + base_ + "." + part + extension_;
        }
        currentPath_ = path;
        auto found = pieces_.find(path);
        if (found != pieces_.end()) {
            current_ = &found->second;
            return;
        }
        Piece& piece = pieces_[path];
        current_ = &piece;
        if (mode_ == SPLIT_BY_LINE_NAME) taken_.insert(path);
        // A piece of an earlier run (this run's own pieces are not asked about again).
        std::error_code error;
        // A path kept once stays kept for later inputs without a new question. An empty
        // mayReplace_ means replace without asking. symlink_status looks at the link itself, so a
        // link to a missing file counts as existing too.
        if (kept_.count(path) ||
            (mayReplace_ && !written_.count(path) && fs::exists(fs::symlink_status(path, error)) && !mayReplace_(path, {}))) {
            if (kept_.insert(path).second) result_.Kept.push_back(path);
            piece.Failed = piece.Kept = true;
            return;
        }
        piece.Writer = std::make_unique<App::AtomicFileWriter>(path);
        if (!CreateOutput(*piece.Writer, result_.Errors)) {
            // The failed entry stays in the map, so further lines of this value are dropped
            // instead of trying to create the file again.
            piece.Failed = true;
            return;
        }
        std::FILE* out = piece.Writer->Stream();
        // A piece an earlier input of this run wrote keeps its records; this input's follow them.
        std::string earlier;
        // A path in written_ can only come from an earlier input, since a piece of this one was
        // found above. The text read back already begins with its header, so none is added; if it
        // cannot be read, the piece starts afresh with this input's header.
        if (mode_ != SPLIT_BY_LINE_NAME && written_.count(path) && Utils::ReadWholeFile(path, earlier)) {
            std::fwrite(earlier.data(), 1, earlier.size(), out);
        } else {
            for (const std::string& h : header_) WriteLine(out, h);
        }
        written_.insert(path);
    }

    int mode_;
    SplitRunResult& result_;
    const ReplaceAsker& mayReplace_;
    std::string folder_, base_, extension_;
    std::vector<std::string> header_;
    std::map<std::string, Piece> pieces_;
    // Points into pieces_; map entries do not move when others are added, so it holds until its
    // own entry is erased or the map cleared.
    Piece* current_ = nullptr;
    std::string currentPath_;
    std::string currentValue_;
    bool fileFailed_ = false;
    std::set<std::string> taken_;    // line-name pieces named in this run
    std::set<std::string> written_;  // index and code pieces written in this run
    std::set<std::string> kept_;     // pieces kept at the question
};

}  // namespace

// Revision 1.0 has the line name in columns 2 to 17, the index in 26 and the code in 27 and 28;
// otherwise they are 2 to 11, 24, and 25 and 26. Only the line name is trimmed, so a blank index
// or code remains a value of its own.
std::string SplitValue(int mode, int revision, std::string_view record) {
    const bool rev1 = revision == Domain::SPS::Revision10;
    switch (mode) {
        case SPLIT_BY_LINE_NAME: return Utils::Trim(ColumnsOfWidth(record, 2, rev1 ? 16 : 10));
        case SPLIT_BY_POINT_INDEX: return std::string(ColumnsOfWidth(record, rev1 ? 26 : 24, 1));
        default: return std::string(ColumnsOfWidth(record, rev1 ? 27 : 25, 2));
    }
}

// Keeps a value from the file from naming another folder: A/B becomes A_B, and three dots become
// two underscores and a dot. Different values can end up with the same name.
std::string SafeNamePart(const std::string& value) {
    std::string safe;
    safe.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        safe += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
    }
    for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at))
        safe.replace(at, 2, "__");
    return safe;
}

// D/LINE7.S01 gives D/LINE7_lines.
std::string PieceFolder(const std::string& input) { return Utils::StripFileExtension(input) + "_lines"; }

SplitRunResult SplitSPSFiles(int mode, const std::vector<std::string>& files, const RevisionAsker& ask,
                             const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress) {
    SplitRunResult result;
    Splitter splitter(mode, result, mayReplace);
    int remembered = -1;
    const auto total = static_cast<std::int64_t>(files.size());
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const std::string& input = files[i];
        int revision;
        // Only line-name mode detects the revision of every file before settling it; sequence and
        // firstType are required by the call and not used afterwards.
        if (mode == SPLIT_BY_LINE_NAME) {
            int sequence = 0;
            char firstType = 0;
            revision = SettleRevision(Domain::SPS::DetectFileRevision(input, sequence, firstType), input, remembered, ask);
        } else {
            revision = SettleRevisionRememberedFirst(input, input, remembered, ask);
        }
        // An unknown revision means the question was cancelled, and the short circuit then keeps
        // SplitFile from running. Either case ends the run.
        if (revision == Domain::SPS::RevisionUnknown || !splitter.SplitFile(input, revision, progress, static_cast<std::int64_t>(i), total)) {
            result.Cancelled = true;
            return false;
        }
        return true;
    });
    return result;
}

}  // namespace MainUtil
