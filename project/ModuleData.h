#pragma once
// The open project's handle on its working geodetic database and the projection of its CRS, and the
// entry through which a load attaches the stored QC results and current data to the loaded lines.
// The main window keeps one for its life; each project opened opens it anew.
#include "app/ModuleErrorHandler.h"
#include "epsg/db/ProjectCRS.h"
#include "project/OpenProjectState.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DB {
class QCDBManager;
}

namespace Domain {

struct ProjectionSummary;

namespace EPSG {
struct GridPlace;
enum class NotPlaced;
class EPSG_DB;
class EPSG_ModuleData;
}  // namespace EPSG

class ModuleData : public App::ModuleErrorHandler, public EPSG::ProjectCRS {
public:
    ModuleData();
    ~ModuleData();
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;

    // The EPSG module data first, then the working database it uses.
    void Release();
    // Closes the previous project's databases and opens (creating it and its folder when missing)
    // the working database at workingPath, seeds it and loads the projection of the project CRS. A
    // project without a CRS (code 0) gets none: no CRS of the database is picked for it. False, with
    // the reason in the error list, when the working database cannot be created or opened; the
    // module data is then empty, the CRS code 0 and every conversion fails.
    bool Open(const std::string& workingPath, std::int32_t projectCRSCode, const std::string& databasesFolder);
    bool IsOpen() const { return epsg_ != nullptr; }

    // The CRS the project holds: 0 when the module data is empty or the project has none.
    std::int32_t GetProjectCRSCode() const override;
    // The user chose another CRS for the project (the Setup window's geodetic page): it becomes the
    // project's code, its projection replaces the previous one and the project's save stores it.
    // False, with nothing changed, when no working database is open.
    bool SetProjectCRSCode(std::int32_t code) override;
    EPSG::EPSG_DB* GetWorkingDB() const override { return workingDB_.get(); }
    EPSG::EPSG_ModuleData* GetEPSGModuleData() const { return epsg_.get(); }

    // The EPSG projected CRSs whose method, parameters and ellipsoid a ".prj" text gives (see
    // EPSG::MatchingProjectedCRSs): among the reference database's CRSs when it is installed, else
    // the working database's; more than one when grids share the values.
    std::vector<std::int32_t> ProjectedCRSsOfPrj(const ProjectionSummary& prj, double radiansPerUnit,
                                                 std::int32_t baseCode) const;
    // Whether a ".prj" text's projection is the project CRS's own, within what its digits carry (see
    // EPSG::PrjMatchesDefinition); false when the project has no projection.
    bool PrjIsProjectGrid(const ProjectionSummary& prj, double radiansPerUnit) const;
    // The project's CRS as a ".prj" text describes it (EPSG::MakePrjSummary); false when it has none.
    bool ProjectPrjSummary(ProjectionSummary& summary) const;

    // Radians in, the projected CRS's units out, and back; false with the outputs untouched when
    // there is no projection.
    bool GeographicToGrid(double latitude, double longitude, double& easting, double& northing) const;
    bool GridToGeographic(double easting, double northing, double& latitude, double& longitude) const;
    // As GeographicToGrid, for points the projection places faithfully only (see
    // EPSG::Projection::GeographicToGridInDomain), with why a point was not, when given.
    bool GeographicToGridInDomain(double latitude, double longitude, double& easting, double& northing,
                                  EPSG::NotPlaced* why = nullptr) const;
    // Whether the edge between two such points stands for the ground between them (see
    // EPSG::Projection::EdgeInDomain); false when there is no projection.
    bool EdgeInDomain(const EPSG::GridPlace& from, const EPSG::GridPlace& to) const;

    // Files of one kind: the slots and how many of them the project lists.
    using FileSet = std::pair<App::OpenProjectState::FileSlots*, std::int32_t>;
    // The stored comparison values of every line of the loaded files of the sets, from one read of
    // the QC database of the project folder; the two codes go to the QC database's reader unchanged.
    bool ReadQCResults(const std::vector<FileSet>& fileSets, std::int32_t displayType, std::int32_t displayMode,
                       const std::string& projectFolder);
    // Reads the ocean-current data of the files' lines; the number of files not read whole.
    using CurrentLinesReader =
        std::function<std::size_t(DB::QCDBManager&, const std::vector<Domain::SPS::TFileData*>&)>;
    void SetCurrentLinesReader(CurrentLinesReader reader) { currentReader_ = std::move(reader); }
    // The current data of the first count loaded files, in one read. When some files could not be read in full,
    // message becomes "Read current data for lines: <n> files with no data"; else it is left alone.
    bool ReadCurrentData(App::OpenProjectState::FileSlots& files, std::int32_t count, const std::string& projectFolder,
                         std::string& message);

private:
    static void LoadCRS(EPSG::EPSG_ModuleData& epsg);
    // Copies the project's CRS into the working database when only the reference database holds it.
    void TakeCRSFromReference(std::int32_t code);

    std::unique_ptr<EPSG::EPSG_DB> workingDB_;
    std::unique_ptr<EPSG::EPSG_ModuleData> epsg_;
    std::string databasesFolder_;
    CurrentLinesReader currentReader_;
};

}  // namespace Domain
