#include "qc/FailCodeCopies.h"

#include "app/AppInfo.h"
#include "app/FileAccessError.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace QC {

namespace {

std::size_t PrecedenceOf(const std::string& precedence, char code) {
    const std::size_t at = precedence.find(code);
    return at == std::string::npos ? 0 : at + 1;
}

// The SPS file a copy belongs to, in H26 records of at most 80 characters: the first names it, the
// others carry on a long path.
const std::string SourceFirst = "H26 SPS file: ";
const std::string SourceMore = "H26 SPS file+ ";
constexpr std::size_t SourceChunk = 80 - 14;

std::vector<std::string> SourceRecords(const std::string& source) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at == 0 || at < source.size(); at += SourceChunk)
        records.push_back((at == 0 ? SourceFirst : SourceMore) + source.substr(at, SourceChunk));
    return records;
}

// What stands at a copy's path: nothing, a copy (of the SPS file it names, empty when it names
// none), or a file the QC did not write, which is left alone.
struct StoredCopy {
    bool there = false;
    bool copy = false;
    std::string source;
};

StoredCopy StoredAt(const std::string& path) {
    StoredCopy stored;
    std::error_code error;
    stored.there = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    std::ifstream in(path, std::ios::binary);
    const std::string writtenBy = "H26 Written by " + Utils::GetProductName() + " ";
    std::string record;
    while (std::getline(in, record) && !record.empty() && record[0] == 'H') {
        if (!record.empty() && record.back() == '\r') record.pop_back();
        if (record.starts_with(SourceFirst))
            stored.source = record.substr(SourceFirst.size());
        else if (record.starts_with(SourceMore))
            stored.source += record.substr(SourceMore.size());
        else if (record.starts_with(writtenBy))
            stored.copy = true;
    }
    stored.copy = stored.copy || !stored.source.empty();
    return stored;
}

// The text of a point record's line columns for a label, as the SPS writer pads it and the reader
// reads it back: left-aligned in 16 columns in revision 1.0, right-aligned in 10 in the others.
std::string InLineColumns(const std::string& label, bool numbered) {
    const std::size_t width = numbered ? 10 : 16;
    if (label.size() >= width) return label;
    const std::string blanks(width - label.size(), ' ');
    return numbered ? blanks + label : label + blanks;
}

// The SPS file of a line: its full path; the virtual crosslines of a category share one copy.
std::string SourceOf(const Domain::SPS::TLineData& line) {
    if (line.fileCategory == 2 || line.fileCategory == 3) return FailCodeCopies::CopyName(line);
    return line.owner && !line.owner->fullPath.empty() ? line.owner->fullPath : line.filePath;
}

}  // namespace

FailCodeCopies::FailCodeCopies(std::string folder, std::string precedence)
    : folder_(std::move(folder)), precedence_(std::move(precedence)) {}

FailCodeCopies::~FailCodeCopies() = default;

std::string FailCodeCopies::CopyName(const Domain::SPS::TLineData& line, int number) {
    const std::string suffix = number > 1 ? ".fail_codes_" + std::to_string(number) : ".fail_codes";
    if (line.fileCategory == 2) return "Crossline_Source" + suffix;
    if (line.fileCategory == 3) return "Crossline_Receiver" + suffix;
    const std::string name = Utils::ExtractFileName(line.filePath);
    if (name.find('.') == std::string::npos) return name + suffix;
    return Utils::ExtractFileBaseName(name) + suffix + "." + Utils::GetFileExtension(name);
}

std::string FailCodeCopies::TargetPath(const Domain::SPS::TLineData& line, const std::string& source) const {
    for (int number = 1;; ++number) {
        const std::string path = Utils::CombinePath(folder_, CopyName(line, number));
        const bool taken = std::any_of(copies_.begin(), copies_.end(),
                                       [&path](const auto& entry) { return entry.second.file->fullPath == path; });
        if (taken) continue;
        const StoredCopy stored = StoredAt(path);
        if (!stored.there || (stored.copy && (stored.source.empty() || stored.source == source))) return path;
    }
}

void FailCodeCopies::Add(const Domain::SPS::TLineData& line, std::vector<qc_results_struct>::iterator first,
                         std::vector<qc_results_struct>::iterator last, const std::vector<std::string>& header) {
    const std::string source = SourceOf(line);
    auto found = copies_.find(source);
    if (found == copies_.end()) {
        Copy copy;
        // The records are written with the columns and revision of the file they came from; its
        // lines stay where they are.
        copy.file = std::make_unique<Domain::SPS::TFileData>(line.owner ? line.owner->EmptyCopy()
                                                                        : Domain::SPS::TFileData());
        copy.headers = copy.file->headerLines;
        copy.file->fullPath = TargetPath(line, source);
        copy.file->name = Utils::ExtractFileName(copy.file->fullPath);
        copy.file->dirName = folder_;
        copy.headers.insert(copy.headers.end(), header.begin(), header.end());
        copy.headers.push_back("H26 Written by " + Utils::GetProductAndVersion());
        for (std::string& record : SourceRecords(source)) copy.headers.push_back(std::move(record));
        copy.revision = copy.file->WrittenRevision(copy.headers);
        // The texts the SPS file's own lines get, so that lines that numbers would confuse keep
        // their names in the copy as in the file. The copy's lines are handed to the writer under
        // those texts, stored lines under the ones they were read with.
        copy.labels = Domain::SPS::LineLabels(*copy.file, false);
        if (line.owner && copy.revision != Domain::SPS::Revision10)
            for (const Domain::SPS::TLineData& own : line.owner->lines) copy.labels.Add(own);
        copy.file->parms.keepLinename = true;
        found = copies_.emplace(source, std::move(copy)).first;
    }
    Copy& copy = found->second;
    // The first character of each point's code as the failures leave it; 0 where it stays.
    std::string codes(line.points.size(), '\0');
    for (auto result = first; result != last; ++result) {
        for (failed_point_struct& failed : result->failed_points) {
            if (failed.point_idx < 0 || static_cast<std::size_t>(failed.point_idx) >= line.points.size()) continue;
            const std::size_t at = static_cast<std::size_t>(failed.point_idx);
            const std::string_view code = line.points[at].pointCode.view();
            const char old = codes[at] != '\0' ? codes[at] : code.empty() ? ' ' : code[0];
            if (failed.old_code == 0) failed.old_code = old;
            const std::size_t a = PrecedenceOf(precedence_, failed.fail_code);
            const std::size_t g = PrecedenceOf(precedence_, old);
            if (g == 0 || a < g) codes[at] = failed.fail_code;
        }
    }
    Changed changed;
    changed.line = &line;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == '\0') continue;
        if (!changed.codes.empty() && changed.codes.back().code == codes[i] &&
            changed.codes.back().first + changed.codes.back().count == i)
            ++changed.codes.back().count;
        else
            changed.codes.push_back({static_cast<std::uint32_t>(i), 1, codes[i]});
    }
    copy.changed.push_back(std::move(changed));
}

// The copy's lines in their order: the run's lines in the order they came; with a stored copy, its
// lines in their places, each line of the run in the place of the stored line of its text, or after
// them. A line of the run is built with its new codes when the writer asks for it, one at a time.
class FailCodeCopies::Feed final : public Domain::SPS::TFileData::LineFeed {
public:
    explicit Feed(Copy& copy) : copy_(copy) {
        const bool numbered = copy.revision != Domain::SPS::Revision10;
        // A line of the copy is known by its text in the line columns, blanks and all, as the reader
        // tells lines apart: a stored line by the text it was read with, a line of the run by the text
        // it is written with. The reader gives each text one line.
        std::unordered_map<std::string, std::size_t> storedSlots;
        for (std::size_t i = 0; i < copy.file->lines.size(); ++i) {
            const std::string& key = copy.file->lines[i].name;
            // A text that lines of different names share was given by an older writer to all of
            // them at once, and reading merged them into one line: it stands for none of them.
            if (numbered && copy.labels.IsShared(Utils::TrimView(key))) continue;
            storedSlots.emplace(key, slots_.size());
            slots_.push_back({false, i});
        }
        labels_.reserve(copy.changed.size());
        for (std::size_t c = 0; c < copy.changed.size(); ++c) {
            const Domain::SPS::TLineData& line = *copy.changed[c].line;
            std::string label = line.name;
            if (numbered) {
                try {
                    label = copy.labels.Of(line);
                } catch (const std::runtime_error&) {
                    // A number the line columns cannot hold: the line keeps its name.
                    label = line.name.substr(0, 10);
                }
            }
            const auto same = storedSlots.find(InLineColumns(label, numbered));
            labels_.push_back(std::move(label));
            if (same != storedSlots.end() && !slots_[same->second].changed)
                slots_[same->second] = {true, c};
            else
                slots_.push_back({true, c});
        }
    }
    std::size_t Count() const override { return slots_.size(); }
    const Domain::SPS::TLineData& At(std::size_t i) override {
        const Slot& slot = slots_[i];
        if (!slot.changed) return copy_.file->lines[slot.index];
        const Changed& changed = copy_.changed[slot.index];
        built_ = *changed.line;
        built_.name = labels_[slot.index];
        built_.filePath = copy_.file->fullPath;
        built_.owner = copy_.file.get();
        for (const CodeRun& run : changed.codes) {
            for (std::uint32_t at = run.first; at < run.first + run.count; ++at) {
                Domain::SPS::point_struct& point = built_.points[at];
                std::string code = point.pointCode.str();
                if (code.empty()) code = " ";
                code[0] = run.code;
                point.pointCode = code;
            }
        }
        return built_;
    }

private:
    struct Slot {
        bool changed;
        std::size_t index;
    };
    Copy& copy_;
    std::vector<std::string> labels_;
    std::vector<Slot> slots_;
    Domain::SPS::TLineData built_;
};

namespace {

// The writer's progress through a copy's records, handed on with the copy's place among the copies.
class CopyProgress final : public Domain::SPS::IReadProgress {
public:
    CopyProgress(const FailCodeCopies::Progress& progress, const std::string& path, std::size_t copy, std::size_t copies)
        : progress_(progress), path_(path), copy_(copy), copies_(copies) {}
    bool Progress(std::int64_t done, std::int64_t total) override {
        return progress_(path_, copy_, copies_, static_cast<std::size_t>(done), static_cast<std::size_t>(total));
    }

private:
    const FailCodeCopies::Progress& progress_;
    const std::string& path_;
    std::size_t copy_;
    std::size_t copies_;
};

// How far the copies got: those written, and the copy in hand (at) and any after it left as they were.
std::string FailCodeStopText(std::size_t written, std::size_t at, std::size_t copies, const std::string& path) {
    return "fail-code copies stopped: " + std::to_string(written) + " of " + std::to_string(copies) + " written, " +
           path + (copies - at > 1 ? " and the rest left as they were" : " left as it was");
}

}  // namespace

bool FailCodeCopies::ReadStored(Copy& copy) {
    const std::string& path = copy.file->fullPath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return true;
    // Read with the columns of the file the lines came from, without asking for a revision.
    Domain::SPS::TFileData stored = *copy.file;
    stored.lines.clear();
    stored.headerLines.clear();
    // The revision the copy was written in when its headers state none.
    int revision = stored.revision == Domain::SPS::Revision21 ? Domain::SPS::Revision21 : Domain::SPS::Revision10;
    stored.revisionForAll = &revision;
    if (!stored.Reload(nullptr)) return false;
    copy.file->lines = std::move(stored.lines);
    for (Domain::SPS::TLineData& line : copy.file->lines) {
        line.owner = copy.file.get();
        line.filePath = path;
    }
    return true;
}

bool FailCodeCopies::WriteAll(std::vector<std::string>& errors, const Progress& progress) {
    stopText_.clear();
    if (copies_.empty()) return true;
    if (Utils::Trim(folder_).empty()) {
        // Without a folder the copies would go to the working folder or the root.
        errors.push_back("Cannot write the fail-code copies: the QC category has no fail-code SPS folder");
        return false;
    }
    bool ok = true;
    Utils::ForceDirectory(folder_);
    // What the writer would show in a box goes into the run's messages, each with its reason.
    struct Said final : Domain::SPS::IMessageSink {
        std::vector<std::string> texts;
        void ShowError(const std::string& message) override { texts.push_back(message); }
        void ShowWarning(const std::string& message) override { texts.push_back(message); }
    } said;
    const Domain::SPS::ThreadReadHooks hooks(nullptr, said);
    const App::ThreadFileAccessErrorScope fileErrors(
        [&said](const std::string&, const std::string& message) { said.texts.push_back(message); });
    // ": reason; reason" of what the reader or writer said about the copy at path, which they name
    // too: it is named once.
    const auto reasons = [&said](const std::string& path) {
        std::string all;
        for (std::string text : said.texts) {
            for (const std::string& named :
                 {"File: " + path + " - ", "Cannot write " + path + "\n\n", "Cannot open " + path + "\n\n"})
                if (text.starts_with(named)) text.erase(0, named.size());
            all += (all.empty() ? ": " : "; ") + text;
        }
        said.texts.clear();
        return all;
    };
    std::size_t number = 0;
    std::size_t written = 0;
    for (auto& [source, copy] : copies_) {
        const std::string& path = copy.file->fullPath;
        const std::size_t at = number++;
        if (progress && !progress(path, at, copies_.size(), 0, 0)) {
            stopText_ = FailCodeStopText(written, at, copies_.size(), path);
            break;
        }
        if (!ReadStored(copy)) {
            errors.push_back("Cannot read the fail-code copy " + path + reasons(path) + "; it was left as it was");
            ok = false;
            continue;
        }
        said.texts.clear();
        Feed feed(copy);
        CopyProgress records(progress, path, at, copies_.size());
        bool stopped = false;
        const bool done = copy.file->Write(path, true, copy.headers, feed, progress ? &records : nullptr, &stopped);
        copy.file->lines.clear();
        if (stopped) {
            stopText_ = FailCodeStopText(written, at, copies_.size(), path);
            break;
        }
        if (done) {
            ++written;
        } else {
            errors.push_back("Cannot write the fail-code copy " + path + reasons(path));
            ok = false;
        }
    }
    return ok;
}

}  // namespace QC
