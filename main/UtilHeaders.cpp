/*
 * Rewrites project files line by line and words the outcome. ProcessDatabaseFiles copies each file
 * through a FileRewrite, and the operation code decides whether header lines go in first and
 * whether old ones are left out; the conversion of line ends is the same copy with neither.
 * Failures and counts gather in one HeaderRunResult, from which HeaderRunMessage builds the
 * closing text. ReadHeaderFile supplies the lines to attach and has to succeed before a run that
 * needs them.
 */
#include "main/UtilHeaders.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/ZipArchive.h"
#include "domain/SPSUtils.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace MainUtil {

bool ReadHeaderFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    lines.clear();
    // The width only bounds the buffered reads; lines are taken whole.
    auto source = App::OpenDataSourceFromText(path, Domain::SPS::SPSLineWidth);
    if (!source) {
        error = "Cannot open " + path;
        return false;
    }
    std::string_view line;
    // The loop ends in the same way at the end of the data and on a failed read, so HasError must
    // be asked afterwards. After a failure, lines may hold the part read so far.
    while (source->ReadLine(line) > 0)
        if (!line.empty()) lines.emplace_back(line);
    if (source->HasError()) {
        error = source->GetErrorText();
        return false;
    }
    return true;
}

HeaderRunResult ProcessDatabaseFiles(int operation, const std::vector<std::string>& header,
                                     const std::vector<ProjectDataFile>& files,
                                     Domain::SPS::IReadProgress* progress) {
    HeaderRunResult result;
    // Attaching also drops the old header records, so attaching twice leaves one header and not
    // two.
    const bool dropHeaders = operation == ATTACH_HEADER || operation == REMOVE_HEADERS;
    const auto total = static_cast<std::int64_t>(files.size());
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const ProjectDataFile& file = files[i];
        // The text of an archive's member, written back under the archive's name, would put a plain
        // file in place of the archive and its other members.
        if (App::NamesArchive(file.Path)) {
            result.Errors.push_back("Not processed: " + file.Path + " is read from a ZIP archive, which " +
                                    HeaderOperationName(operation) + " does not rewrite");
            ++result.NotProcessed;
            return true;
        }
        FileRewrite rewrite(file.Path, Domain::SPS::SPSLineWidth, result, {progress, static_cast<std::int64_t>(i), total});
        // The in-place operations asked their own question first.
        if (!rewrite.Create(file.Path, nullptr)) return true;
        if (operation == ATTACH_HEADER)
            for (const std::string& line : header) WriteLine(rewrite.Out(), line);
        std::string_view line;
        while (rewrite.ReadLine(line)) {
            // Must come before the test for 'H': front() on an empty view is undefined.
            if (line.empty()) continue;
            if (dropHeaders && line.front() == 'H') continue;
            WriteLine(rewrite.Out(), line);
        }
        // Counted only once Finish has succeeded. The range test keeps the index within the three
        // counters; a file of another kind is rewritten but not counted.
        if (rewrite.Finish() && file.Kind >= 0 && file.Kind < 3) ++result.Counts[static_cast<std::size_t>(file.Kind)];
        return true;
    });
    return result;
}

const char* HeaderOperationName(int operation) {
    switch (operation) {
        case ATTACH_HEADER: return "Attach Header";
        case REMOVE_HEADERS: return "Remove Headers";
        default: return "Unix to DOS Conversion";
    }
}

const char* HeaderOperationWarning(int operation) {
    switch (operation) {
        case REMOVE_HEADERS: return "Header will be removed from all files (except auxiliary files) in the database";
        case UNIX_TO_DOS:
            return "All files (except auxiliary files) in the database will be converted\n\nfrom Unix [...LF] to DOS "
                   "[...CRLF]";
        default: return "";
    }
}

std::string HeaderRunMessage(int operation, const HeaderRunResult& result) {
    // A blank, not a zero character, stands in for the missing 's': a zero would end the C string
    // early and cut off the counts after it.
    const auto plural = [](int n) { return n == 1 ? ' ' : 's'; };
    char counts[256];
    std::snprintf(counts, sizeof counts,
                  "%d S file%c\n%d R file%c\n%d X file%c\n\n",
                  result.Counts[0], plural(result.Counts[0]), result.Counts[1], plural(result.Counts[1]),
                  result.Counts[2], plural(result.Counts[2]));
    // "Processed" only for a run that went to its end. The blanks after it widen the box.
    const std::string name = HeaderOperationName(operation);
    std::string text = name + "\n\n" + counts + (result.Cancelled ? StoppedText(name, result) : "Processed") +
                       std::string(40, ' ');
    if (!result.Errors.empty()) text += "\n\nErrors encountered";
    return text;
}

}  // namespace MainUtil
