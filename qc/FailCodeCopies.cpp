#include "qc/FailCodeCopies.h"

#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <utility>

namespace QC {

namespace {

std::size_t PrecedenceOf(const std::string& precedence, char code) {
    const std::size_t at = precedence.find(code);
    return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

FailCodeCopies::FailCodeCopies(std::string folder, std::string precedence)
    : folder_(std::move(folder)), precedence_(std::move(precedence)) {}

FailCodeCopies::~FailCodeCopies() = default;

std::string FailCodeCopies::CopyName(const Domain::SPS::TLineData& line) {
    if (line.fileCategory == 2) return "Crossline_Source.fail_codes";
    if (line.fileCategory == 3) return "Crossline_Receiver.fail_codes";
    const std::string name = Utils::ExtractFileName(line.filePath);
    if (name.find('.') == std::string::npos) return name + ".fail_codes";
    return Utils::ExtractFileBaseName(name) + ".fail_codes." + Utils::GetFileExtension(name);
}

void FailCodeCopies::Add(const Domain::SPS::TLineData& line, std::vector<qc_results_struct>::iterator first,
                         std::vector<qc_results_struct>::iterator last, const std::vector<std::string>& header) {
    const std::string name = CopyName(line);
    Copy& copy = copies_[name];
    if (!copy.file) {
        copy.file = std::make_unique<Domain::SPS::TFileData>();
        if (line.owner) {
            // The records are written with the columns and revision of the file they came from.
            *copy.file = *line.owner;
            copy.file->lines.clear();
            copy.headers = line.owner->headerLines;
        }
        copy.file->name = name;
        copy.file->dirName = folder_;
        copy.file->fullPath = folder_ + "/" + name;
        copy.headers.insert(copy.headers.end(), header.begin(), header.end());
        copy.headers.push_back("H26 Written by " + Utils::GetProductAndVersion());
    }
    Domain::SPS::TLineData changed = line;
    changed.filePath = copy.file->fullPath;
    for (auto result = first; result != last; ++result) {
        for (failed_point_struct& failed : result->failed_points) {
            if (failed.point_idx < 0 || static_cast<std::size_t>(failed.point_idx) >= changed.points.size()) continue;
            Domain::SPS::point_struct& point = changed.points[static_cast<std::size_t>(failed.point_idx)];
            std::string code = point.pointCode.str();
            const char old = code.empty() ? ' ' : code[0];
            if (failed.old_code == 0) failed.old_code = old;
            const std::size_t a = PrecedenceOf(precedence_, failed.fail_code);
            const std::size_t g = PrecedenceOf(precedence_, old);
            if (g == 0 || a < g) {
                if (code.empty()) code = " ";
                code[0] = failed.fail_code;
                point.pointCode = code;
            }
        }
    }
    copy.file->lines.push_back(std::move(changed));
    copy.file->lines.back().owner = copy.file.get();
}

bool FailCodeCopies::WriteAll(std::vector<std::string>& errors) {
    bool ok = true;
    if (!copies_.empty()) Utils::ForceDirectory(folder_);
    for (auto& [name, copy] : copies_) {
        if (!copy.file->Write(copy.file->fullPath, true, copy.headers)) {
            errors.push_back("Cannot write the fail-code copy " + copy.file->fullPath);
            ok = false;
        }
    }
    return ok;
}

}  // namespace QC
