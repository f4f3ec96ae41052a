#include "scan/ScanRun.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "scan/FormatCheck.h"
#include "scan/Integrity.h"
#include "scan/RelationMarks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

FileList Slots(App::OpenProjectState::FileSlots& slots, int count) {
    FileList files;
    if (!slots.IsAllocated()) return files;
    for (int i = 0; i < count && static_cast<std::size_t>(i) < slots.Size(); ++i) files.push_back(&slots[static_cast<std::size_t>(i)]);
    return files;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Report and side files are text files with CR LF line ends.
std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool AppendText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    const std::string bytes = ToCrLf(text);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteNew(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::string bytes = ToCrLf(text);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

class HostProgress : public IScanProgress {
public:
    explicit HostProgress(IScanHost& host) : host_(host) {}
    void Advance(int count) override { host_.AdvanceProgress(count); }

private:
    IScanHost& host_;
};

std::string FileError(const std::string& path) { return "Unable to open file:\n    " + path; }

}  // namespace

std::string SideFilePath(const std::string& reportFile, const std::string& ending) {
    std::string base = reportFile;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".txt") == 0) base.resize(base.size() - 4);
    return base + ending;
}

namespace {
bool WriteGather(App::OpenProjectState& state, const std::string& path, bool shots, IScanHost* host) {
    FileList own = shots ? Slots(state.SFileData, state.NumSFiles) : Slots(state.RFileData, state.NumRFiles);
    FileList other = shots ? Slots(state.RFileData, state.NumRFiles) : Slots(state.SFileData, state.NumSFiles);
    const FileList relations = Slots(state.XFileData, state.NumXFiles);
    std::string text = shots ? Format("%-17s,%10s,%10s,%10s", "Shot Line", "SP", "Index", "Num Rcvrs")
                             : Format("%-17s,%10s,%10s,%10s", "Rcvr Line", "Station", "Index", "Num Shots");
    std::int64_t maximum = 0;
    for (TFileData* f : own)
        for (const TLineData& line : f->lines) maximum += line.RecordCount();
    if (host) host->SetProgressRange(maximum);
    std::int64_t position = 0;
    for (TFileData* f : own) {
        for (const TLineData& line : f->lines) {
            position += line.RecordCount();
            if (host) {
                host->AdvanceProgress(line.RecordCount());
                host->SetStatus(std::string(shots ? "Calculating shot gathers " : "Calculating receiver gathers ") +
                                std::to_string(maximum > 0 ? position * 100 / maximum : 0) + "%");
            }
            for (const point_struct& point : line.points) {
                ClearRelationMarks(other);
                int count = 0;
                for (TFileData* o : other)
                    count += shots ? MarkRelatedReceivers(line, point, relations, *o)
                                   : MarkRelatedSources(line, point, relations, *o);
                text += Format("\n%-17s,%10.2f,%d,%d", line.name.c_str(), point.pointNumber, point.pointIndex, count);
            }
        }
    }
    return WriteNew(path, text);
}

int ToIntOr0(std::string_view text) {
    int value = 0;
    bool any = false, negative = false;
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    const std::size_t rest = text.find_first_not_of(' ', i);
    if (!any || rest != std::string_view::npos) return 0;
    return negative ? -value : value;
}
}  // namespace

bool WriteShotGatherFile(App::OpenProjectState& state, const std::string& path, IScanHost* host) {
    return WriteGather(state, path, true, host);
}

bool WriteReceiverGatherFile(App::OpenProjectState& state, const std::string& path, IScanHost* host) {
    return WriteGather(state, path, false, host);
}

bool WriteRelationSummaryFile(App::OpenProjectState& state, const std::string& path) {
    const FileList sources = Slots(state.SFileData, state.NumSFiles);
    std::string text = "\nRelational File Summary\n";
    for (TFileData* x : Slots(state.XFileData, state.NumXFiles)) {
        text += Format("\nFile: %s\n", x->fullPath.c_str());
        text += "Line,First tape,Last tape,Num tapes,First SP,First SP ndx,Last SP,Last SP ndx,First rec,Last rec,Num "
                "recs,From jd time,To jd time\n";
        for (const TLineData& line : x->lines) {
            const TLineData* source = nullptr;
            for (TFileData* s : sources) {
                for (const TLineData& l : s->lines)
                    if (l.name == line.name) {
                        source = &l;
                        break;
                    }
                if (source) break;
            }
            if (!source || line.relations.empty()) {
                text += Format("%s, not found in source files\n", line.name.c_str());
                continue;
            }
            const auto& first = line.relations.front();
            const auto& last = line.relations.back();
            int tapes = 0, records = 0, previousTape = -1, previousRecord = -1;
            for (const auto& r : line.relations) {
                const int tape = ToIntOr0(r.tapeNumber.view());
                if (tape != previousTape) ++tapes;
                if (r.fieldRecord != previousRecord) ++records;
                previousTape = tape;
                previousRecord = r.fieldRecord;
            }
            auto timeOf = [&](double number) {
                std::string t;
                for (const point_struct& p : source->points)
                    if (p.pointNumber == number) t = Format("%03d %s", p.dayOfYear, p.timeText.str().c_str());
                return t;
            };
            text += Format("%s,%d,%d,%d,%.2f,%d,%.2f,%d,%d,%d,%d,%s,%s\n", line.name.c_str(),
                           ToIntOr0(first.tapeNumber.view()), ToIntOr0(last.tapeNumber.view()), tapes,
                           first.srcPointNumber, first.srcPointIndex, last.srcPointNumber, last.srcPointIndex,
                           first.fieldRecord, last.fieldRecord, records, timeOf(first.srcPointNumber).c_str(),
                           timeOf(last.srcPointNumber).c_str());
        }
    }
    return WriteNew(path, text);
}

scan_result RunScan(App::OpenProjectState& state, IScanHost& host) {
    scan_result result;
    proj_parms_struct& parms = state.ProjParms;
    integrity_settings settings = IntegritySettings(parms);
    const char* const uncheckReceivers = "\nor uncheck \"Check Receiver Files\" in Setup | Scan";
    if (settings.SourceIncrement == 0.0 && parms.Check_Sources) {
        host.ShowError("Set Point number increment for Source records in Setup | Format\nor uncheck \"Check Source "
                       "Files\" in Setup | Scan");
        return result;
    }
    if (parms.Check_Receivers) {
        const char* missing = settings.StationIncrement == 0.0 ? "Set Point number increment for Receiver records"
                              : settings.LineIncrement == 0.0  ? "Set Line number increment for Receiver records"
                              : parms.Num_Components == 0      ? "Set Number of Componets for Receiver records"
                                                               : nullptr;
        if (missing) {
            host.ShowError(std::string(missing) + " in Setup | Format" + uncheckReceivers);
            return result;
        }
    }

    const FileList sources = Slots(state.SFileData, state.NumSFiles);
    const FileList receivers = Slots(state.RFileData, state.NumRFiles);
    const FileList relations = Slots(state.XFileData, state.NumXFiles);
    std::int64_t total = 0;
    for (const FileList* kind : {&sources, &receivers, &relations})
        for (TFileData* f : *kind)
            for (const TLineData& line : f->lines) total += line.RecordCount();
    host.SetProgressRange(total);

    std::error_code ignored;
    if (!parms.Report_File.empty()) std::filesystem::remove(parms.Report_File, ignored);
    std::FILE* test = parms.Report_File.empty() ? nullptr : std::fopen(parms.Report_File.c_str(), "ab");
    if (!test) {
        const std::string fallback = parms.S_Folder + "/scanrpt.txt";
        host.ShowWarning("Unable to open scan report file:\n    " + parms.Report_File +
                         "\n\nCreating new report file:\n    " + fallback);
        parms.Report_File = fallback;
        std::filesystem::remove(fallback, ignored);
        test = std::fopen(fallback.c_str(), "ab");
        if (!test) {
            host.ShowError(FileError(fallback));
            return result;
        }
    }
    std::fclose(test);
    const std::string report = parms.Report_File;
    result.reportPath = report;

    settings.SourceCodes = CollectCodes(sources);
    settings.ReceiverCodes = CollectCodes(receivers);
    const format_check_options options = FormatCheckOptions(parms);
    HostProgress progress(host);
    std::int64_t sLines = 0, sPoints = 0, sKilled = 0, rLines = 0, rPoints = 0, rKilled = 0;

    // Compliance lines, the "SCANNING" title, the integrity blocks, a closing empty line.
    auto scanFile = [&](TFileData& file, const char* what, auto integrity) {
        host.SetStatus(std::string("Checking ") + what + " file " + file.fullPath);
        std::string text;
        if (parms.Check_Format) {
            std::vector<std::string> lines;
            std::string error;
            if (!CheckSPSFormat(file.revision == 1 ? 1 : 2, file.fullPath, parms.Check_Header_Records,
                                parms.Check_Data_Records, options, lines, &error))
                host.ShowError(error);
            for (const std::string& l : lines) text += l + "\n";
        }
        if (parms.Check_Integrity) {
            text += Format("SCANNING %s\n", BaseName(file.fullPath).c_str());
            integrity(text);
            text += "\n";
        }
        if (!AppendText(report, text)) {
            host.ShowError(FileError(report));
            return false;
        }
        return true;
    };

    if (parms.Check_Sources) {
        for (TFileData* f : sources) {
            if (host.Cancelled()) return result;
            if (!scanFile(*f, "Source", [&](std::string& text) {
                    for (TLineData& line : f->lines) {
                        const line_counts c = CheckSourceLine(line, settings, text, &progress);
                        sPoints += c.records;
                        sKilled += c.killed;
                    }
                }))
                return result;
            sLines += static_cast<std::int64_t>(f->lines.size());
        }
    }
    if (parms.Check_Receivers) {
        for (TFileData* f : receivers) {
            if (host.Cancelled()) return result;
            if (!scanFile(*f, "Receiver", [&](std::string& text) {
                    const line_counts c = CheckReceiverFile(*f, settings, text, &progress);
                    rPoints += c.records;
                    rKilled += c.killed;
                }))
                return result;
            rLines += static_cast<std::int64_t>(f->lines.size());
        }
    }
    if (parms.Check_Relational) {
        for (TFileData* f : relations) {
            if (host.Cancelled()) return result;
            if (!scanFile(*f, "Relation", [&](std::string& text) {
                    CheckRelationFile(*f, sources, receivers, settings.StationIncrement, text, &progress);
                }))
                return result;
        }
        struct side_struct {
            bool on;
            const char* ending;
            int kind;
        };
        const side_struct sides[] = {{parms.Count_Shot_Gathers, ".ShotGather.csv", 0},
                                     {parms.Count_Rcvr_Gathers, ".RcvrGather.csv", 1},
                                     {parms.Relational_Stats, ".RelSum.csv", 2}};
        for (const side_struct& side : sides) {
            if (!side.on) continue;
            const std::string path = SideFilePath(report, side.ending);
            const bool ok = side.kind == 0   ? WriteShotGatherFile(state, path, &host)
                            : side.kind == 1 ? WriteReceiverGatherFile(state, path, &host)
                                             : WriteRelationSummaryFile(state, path);
            if (!ok) {
                host.ShowError(FileError(path));
                return result;
            }
            result.sideFiles.push_back(path);
        }
        if (parms.Relational_Stats) {
            const std::string totals =
                Format("\nTOTALS\n\nNumber of source files: %d\nNumber of source lines: %lld\nNumber of source points: "
                       "%lld\nNumber of good source points: %lld\nNumber of killed source points: %lld\n",
                       state.NumSFiles, static_cast<long long>(sLines), static_cast<long long>(sPoints),
                       static_cast<long long>(sPoints - sKilled), static_cast<long long>(sKilled)) +
                Format("\nNumber of receiver files: %d\nNumber of receiver lines: %lld\nNumber of receiver points: "
                       "%lld\nNumber of good receiver points: %lld\nNumber of killed receiver points: %lld\n",
                       state.NumRFiles, static_cast<long long>(rLines), static_cast<long long>(rPoints),
                       static_cast<long long>(rPoints - rKilled), static_cast<long long>(rKilled));
            if (!AppendText(report, totals)) {
                host.ShowError(FileError(report));
                return result;
            }
        }
    }
    result.completed = true;
    return result;
}

}  // namespace Scan
