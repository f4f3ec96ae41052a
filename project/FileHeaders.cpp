/*
 * Scans the listed files of each kind just far enough to pick out the H31 record and the first
 * data record. Header records are wanted once for the whole project, so headersDone spans all
 * kinds, while recordFound starts again for each kind.
 */
#include "project/FileHeaders.h"

#include "app/DataSource.h"
#include "app/PathUtils.h"
#include "project/SPSStoreLoader.h"

#include <string_view>

namespace App {

bool ReadFileHeaders(const OpenProjectState& state, IProjectHost& host, file_headers& headers,
                     const OpenProjectState* held) {
    // Indexed by file kind, so the entries must follow the order of the kind codes; the null entry
    // makes the loop pass over that kind's record.
    std::string* firstRecord[SPS_FILE_KIND_COUNT] = {&headers.SRecord1, &headers.RRecord1, nullptr, &headers.ARecord1};
    bool headersDone = false;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        bool recordFound = false;
        const std::string folder = state.ResolvedFolder(kind);
        for (const file_data_struct& entry : ListedFilesOnDisk(state, kind)) {
            const std::string path = Utils::CombinePath(folder, entry.FileName);
            if (held && !HoldsAsOnDisk(*held, kind, path)) continue;
            const std::unique_ptr<TDataSource> source = OpenDataSourceFromText(path, 1024);
            if (!source) {
                host.ShowError("Cannot open " + path);
                return false;
            }
            bool hasHeaders = false;
            std::string_view line;
            while (source->ReadLine(line) > 0) {
                if (line.empty() || line.front() != 'H') {
                    if (firstRecord[kind]) *firstRecord[kind] = std::string(line);
                    recordFound = true;
                    break;
                }
                hasHeaders = true;
                if (!headersDone && line.starts_with("H31")) headers.H31 = std::string(line);
            }
            headersDone = headersDone || hasHeaders;
            // Once one file has supplied headers, each later kind needs only a data record and
            // usually stops at its first file.
            if (headersDone && recordFound) break;
        }
    }
    return true;
}

}  // namespace App
