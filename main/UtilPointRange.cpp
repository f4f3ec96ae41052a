/*
 * Copies SPS files line by line into new ones, leaving out the S and R records whose point number
 * falls outside a range. ExtractPointRange runs one pass per input: it fixes the output name,
 * settles the revision, clears the output with the caller's question, then filters through a
 * FileRewrite. The revision decides the columns RecordPointNumber reads, so it has to be known
 * before the first record. Zipping comes last, because the archive is built from the finished
 * output.
 */
#include "main/UtilPointRange.h"

#include "app/DataSource.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace MainUtil {

std::string PointRangeOutputName(const std::string& input, const PointRange& range) {
    char suffix[128];
    std::snprintf(suffix, sizeof suffix, "_%.2f-%.2f.S01", range.First, range.Second);
    return Utils::StripFileExtension(input) + suffix;
}

double RecordPointNumber(std::string_view record, int revision) {
    // Columns count from 1: revision 1.0 reads columns 18 to 25, any other revision columns 12 to
    // 21.
    const std::size_t first = revision == Domain::SPS::Revision10 ? 18 : 12;
    const std::size_t count = revision == Domain::SPS::Revision10 ? 8 : 10;
    // Without this check substr would throw on a record that ends before the field. The 0 returned
    // takes part in the range test like a real number, so such a record stays when the range
    // includes 0.
    if (record.size() < first) return 0.0;
    return Utils::ToDouble(record.substr(first - 1, count), 0.0);
}

PointRangeRunResult ExtractPointRange(const std::vector<std::string>& files, const PointRange& range,
                                      const RevisionAsker& ask, const ReplaceAsker& mayReplace,
                                      Domain::SPS::IReadProgress* progress) {
    PointRangeRunResult result;
    const double low = std::min(range.First, range.Second);
    const double high = std::max(range.First, range.Second);
    // Shared by all files of the run, so SettleRevision can carry an answer from one file to the
    // next.
    int remembered = -1;
    const auto total = static_cast<std::int64_t>(files.size());
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const std::string& input = files[i];
        const std::string output = PointRangeOutputName(input, range);
        const int revision = SettleRevision(Domain::SPS::GetFileRevision(input), input, remembered, ask);
        if (revision == Domain::SPS::RevisionUnknown) {
            ++result.NotProcessed;
            return false;
        }
        // Returning true gives up this file only and lets the run go on; false, as above, ends it.
        if (RefuseOwnInput(input, output, result)) return true;
        // Packed, the unpacked output is removed again: both are asked about.
        if (range.Zip && !MayWriteOutput(output + ".zip", mayReplace, result)) return true;
        FileRewrite rewrite(input, Domain::SPS::SPSLineWidth, result, {progress, static_cast<std::int64_t>(i), total});
        if (!rewrite.Create(output, mayReplace)) return true;
        std::string_view line;
        while (rewrite.ReadLine(line)) {
            if (!line.empty() && (line.front() == 'S' || line.front() == 'R')) {
                const double point = RecordPointNumber(line, revision);
                // With 1200 and 1000 typed, low is 1000 and high 1200: point 1200 is copied,
                // 1200.5 is dropped. Lines starting with another letter, and empty ones, never get
                // here and are copied as they are.
                if (point < low || point > high) continue;
            }
            WriteLine(rewrite.Out(), line);
        }
        if (!rewrite.Finish()) return true;
        if (!range.Zip) {
            result.Outputs.push_back(output);
            return true;
        }
        // Packed by full path: the working folder is never changed.
        const std::string archive = output + ".zip";
        std::string problem;
        if (App::WriteZipArchiveOfFile(nullptr, archive, output, Utils::ExtractFileName(output),
                                       Utils::GetFileSizeByName(output), &problem)) {
            std::error_code error;
            // The error_code form does not throw, so an output that cannot be removed stays beside
            // the archive without ending the run.
            std::filesystem::remove(output, error);
            result.Outputs.push_back(archive);
        } else {
            result.Errors.push_back("Cannot write the archive " + archive + " (" + problem + "); " + output +
                                    " is kept unpacked");
            result.Outputs.push_back(output);
        }
        return true;
    });
    return result;
}

}  // namespace MainUtil
