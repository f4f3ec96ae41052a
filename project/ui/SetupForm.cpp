#include "project/ui/SetupForm.h"

TSetup* SetupForm = nullptr;

TSetup::TSetup(QWidget* parent) : QMainWindow(parent) {}

void TSetup::LoadFromProject(const proj_parms_struct& parms) { shown_ = parms; }

void TSetup::StoreToProject(proj_parms_struct& parms) const {
    parms.S_Folder = shown_.S_Folder;
    parms.R_Folder = shown_.R_Folder;
    parms.X_Folder = shown_.X_Folder;
    parms.A_Folder = shown_.A_Folder;
    parms.S_Files = shown_.S_Files;
    parms.R_Files = shown_.R_Files;
    parms.X_Files = shown_.X_Files;
    parms.A_Files = shown_.A_Files;
    parms.Report_File = shown_.Report_File;
    parms.Sline_Col = shown_.Sline_Col;
    parms.Sline_Len = shown_.Sline_Len;
    parms.Rline_Col = shown_.Rline_Col;
    parms.Rline_Len = shown_.Rline_Len;
    parms.Killed_Codes = shown_.Killed_Codes;
    parms.Killed_Indexes = shown_.Killed_Indexes;
}

void TSetup::SetPageContent(const QString&, QWidget*) {}
