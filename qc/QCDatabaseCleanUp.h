#pragma once
// Keeping the project's QC database in step with the project: the stored lines that are gone from the
// loaded SPS files, and the stored results of QC items that are no longer configured. The lines are
// always compared with the whole SPS store, never with what a window happens to list.
#include <cstdint>
#include <vector>

struct proj_parms_struct;

namespace Domain::SPS {
class TFileData;
}

namespace QC {

// The loaded SPS files of QC category 0 (source) or 1 (receiver); the crossline categories have none
// of their own.
std::vector<const Domain::SPS::TFileData*> StoreFilesOf(std::int32_t category);

// The clean-up of the QC database in the project's folder for one QC category: its lines gone from
// the store's files, then for the four categories the results of items they no longer configure.
void CleanQCDatabase(const proj_parms_struct& parms, std::int32_t category);

}  // namespace QC
