#pragma once
// What the QC window's files share: the open project's parameters, its QC database folder and one
// category's stored QC configuration.
#include <cstddef>
#include <string>

#include "app/StringUtils.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"

namespace QCFormParts {

inline proj_parms_struct& Project() { return App::ProjectState().ProjParms; }

// The folder of the project's QC database; empty without a project folder.
inline std::string ProjectFolder() {
    return Utils::Trim(Project().DIR).empty() ? std::string() : App::ProjectState().ResolvedProjectFolder();
}

inline const qc_parms_struct* CategoryParms(int category) {
    const proj_parms_struct& parms = Project();
    if (category < 0 || static_cast<std::size_t>(category) >= parms.QCParms.size()) return nullptr;
    return &parms.QCParms[static_cast<std::size_t>(category)];
}

}  // namespace QCFormParts
