#pragma once
// What the scan benchmarks share: the folder a generated survey is written to, the read of its three
// files into a project and the project's scan settings with every check on.
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "scan/ScanRun.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace ScanBench {

// VELMOR_BENCH_DIR/<name>, kept; else a fresh temporary folder, which the caller removes.
inline std::filesystem::path SurveyFolder(const std::string& name, bool& keep) {
    if (const char* dir = std::getenv("VELMOR_BENCH_DIR")) {
        keep = true;
        const std::filesystem::path folder = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(folder);
        return folder;
    }
    keep = false;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-scan-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The three files into slot 0 of their kinds, listed and loaded; false when one could not be read.
inline bool ReadSurvey(App::OpenProjectState& project, const std::string& sources, const std::string& receivers,
                       const std::string& relations) {
    project.AllocateSlots();
    const std::pair<App::OpenProjectState::FileSlots*, std::pair<const std::string*, char>> files[] = {
        {&project.SFileData, {&sources, 'S'}}, {&project.RFileData, {&receivers, 'R'}}, {&project.XFileData, {&relations, 'X'}}};
    bool read = true;
    for (const auto& [fileSlots, file] : files) {
        Domain::SPS::SPSFileData_parms_struct parms;
        parms.fileName = *file.first;
        parms.recordType = file.second;
        parms.openMode = 1;
        parms.slineCol = parms.rlineCol = 2;
        parms.slineLen = parms.rlineLen = 10;
        read = (*fileSlots)[0].Open(parms, {}, nullptr) && read;
    }
    project.NumSFiles = project.NumRFiles = project.NumXFiles = 1;
    for (int kind : {App::KIND_SOURCE, App::KIND_RECEIVER, App::KIND_RELATION}) project.LoadedFileCount[kind] = 1;
    return read;
}

// Every check and the relation summary; the gathers when asked for.
inline void CheckEverything(proj_parms_struct& p, bool gathers, const std::string& report) {
    p.Check_Sources = p.Check_Receivers = p.Check_Relational = p.Check_Integrity = p.Check_Format = true;
    p.Check_Header_Records = p.Check_Data_Records = true;
    p.Scan_Attributes_Selected.fill(true);
    p.Check_Time_Increment = p.Check_Point_Increment = p.Check_Index_Increment = p.Check_First_Index = true;
    p.Check_Line_Increment = p.List_Missing_Points = p.List_Index_Ranges = p.Count_Valid_Killed_Points = true;
    p.Check_Instrument_Codes = true;
    p.Relational_Stats = true;
    p.Count_Shot_Gathers = p.Count_Rcvr_Gathers = gathers;
    p.Sp_Inc = p.Rx_Inc = p.Rline_Inc = 1.0;
    p.Num_Components = 1;
    p.Report_File = report;
}

// A host that shows nothing and notes whether an error was shown.
class Host : public Scan::IScanHost {
public:
    void SetStatus(const std::string&) override {}
    void SetProgressRange(std::int64_t) override {}
    void AdvanceProgress(int) override {}
    bool Cancelled() override { return false; }
    void ShowError(const std::string&) override { failed = true; }
    void ShowWarning(const std::string&) override {}
    bool failed = false;
};

}  // namespace ScanBench
