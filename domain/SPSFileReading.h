#pragma once
// What the point and relation file readers share: the pass over a file's lines that hands its data
// records on, and small facts of the records read.
#include "app/DataSource.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Domain::SPS {

namespace Reading {

// Lines read between two reports of progress.
constexpr int ProgressStep = 1000;

inline std::int32_t FileTypeOf(char recordType) { return recordType == 'S' ? 0 : (recordType == 'R' ? 1 : 2); }

inline std::size_t RecordsOf(const std::vector<TLineData>& lines) {
    std::size_t records = 0;
    for (const TLineData& line : lines)
        records += static_cast<std::size_t>(line.RecordCount());
    return records;
}

}  // namespace Reading

template <class OnRecord>
bool TFileData::ReadRecords(App::TDataSource& source, IReadProgress* progress, bool interpretHeaders,
                            OnRecord&& onRecord) {
    const std::size_t width = static_cast<std::size_t>(SPSLineWidth);
    std::int32_t lineCount = 0;
    std::string_view raw;
    while (source.ReadLine(raw) > 0) {
        ++lineCount;
        if (progress && lineCount % Reading::ProgressStep == 0 && !progress->Progress(source.GetPosition(), source.FileSize))
            return false;
        const std::string_view line = raw.substr(0, std::min(raw.size(), width));
        if (line.empty())
            continue;
        if (line[0] == 'H') {
            headerLines.emplace_back(line);
            if (interpretHeaders)
                InterpretHeader(line);
            continue;
        }
        onRecord(line, lineCount);
    }
    return true;
}

}  // namespace Domain::SPS
