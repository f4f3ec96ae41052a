#pragma once
// Lines across the survey: one per point number, gathering the points of that number from every
// line of the loaded files of one kind.
#include <span>

namespace Domain::SPS {
class TFileData;
}

namespace QC {

// Appends the crosslines to target's lines; null entries of files are passed over.
void BuildVirtualCrosslines(std::span<const Domain::SPS::TFileData* const> files, Domain::SPS::TFileData& target);

}  // namespace QC
