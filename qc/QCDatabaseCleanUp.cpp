#include "qc/QCDatabaseCleanUp.h"

#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"

#include <array>

namespace QC {

std::vector<const Domain::SPS::TFileData*> StoreFilesOf(std::int32_t category) {
    std::vector<const Domain::SPS::TFileData*> files;
    if (category != 0 && category != 1) return files;
    App::OpenProjectState::FileSlots& slots =
        App::ProjectState().Files(category == 0 ? App::KIND_SOURCE : App::KIND_RECEIVER);
    for (std::size_t i = 0; i < slots.Size(); ++i) {
        const Domain::SPS::TFileData* file = slots.Find(i);
        if (file && file->loaded) files.push_back(file);
    }
    return files;
}

void CleanQCDatabase(const proj_parms_struct& parms, std::int32_t category) {
    if (parms.DIR.empty()) return;
    DB::QCDBManager manager(parms.DIR);
    manager.DeleteRemovedLines(StoreFilesOf(category));
    static constexpr std::array<char, 4> lineTypes = {'S', 'R', 's', 'r'};
    for (std::size_t c = 0; c < lineTypes.size() && c < parms.QCParms.size(); ++c)
        manager.DeleteStaleResults(lineTypes[c], parms.QCParms[c].Parms);
}

}  // namespace QC
