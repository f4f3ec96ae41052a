#pragma once
// The editor of the open project's values (the Setup window): it shows a project when one is opened
// and hands back what the user changed when the project is saved. Until then nothing the user edits
// reaches the open project.
#include "project/ProjectParms.h"

namespace App {

class IProjectEditor {
public:
    virtual void ShowProject(const proj_parms_struct& parms) = 0;
    // The editor's values into parms; members it does not edit stay as they are.
    virtual void CollectProject(proj_parms_struct& parms) = 0;

protected:
    ~IProjectEditor() = default;
};

}  // namespace App
