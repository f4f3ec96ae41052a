/*
 * Ties a project to its working geodetic database, its projection and its stored survey results.
 * Open must succeed before conversions can work: it creates the database, imports the project's
 * CRS if it is missing, then loads the projection into epsg_. The conversion and matching methods
 * ask epsg_ for that projection each time and fail when there is none. ReadQCResults and
 * ReadCurrentData do not depend on Open; they work from the project folder and the files already
 * loaded.
 */
#include "project/ModuleData.h"

#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "epsg/EPSGPaths.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/manager/ProjectedCRSIdentifier.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/manager/Importer.h"
#include "epsg/projections/Projection.h"
#include "shapefiles/GeodeticSummary.h"

#include <filesystem>
#include <system_error>

namespace Domain {

ModuleData::ModuleData() = default;

ModuleData::~ModuleData() { Release(); }

void ModuleData::Release() {
    epsg_.reset();
    workingDB_.reset();
}

bool ModuleData::Open(const std::string& workingPath, std::int32_t projectCRSCode, const std::string& databasesFolder) {
    // Releasing first means a failure further down leaves the module empty instead of still
    // holding the previous project.
    Release();
    ClearErrors();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(workingPath).parent_path();
    // A bare file name has no parent folder, so there is nothing to create. A folder that already
    // exists sets no error.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) {
        AddError("Unable to create the folder of the working geodetic database\n\n    " + folder.string() + "\n\n" +
                 error.message());
        return false;
    }
    workingDB_ = EPSG::EPSG_DB::CreateWorking(workingPath, databasesFolder, false);
    if (!workingDB_ || workingDB_->IsInError()) {
        AddError("Unable to open the working geodetic database\n\n    " + workingPath +
                 (workingDB_ ? "\n\n" + workingDB_->GetErrorText() : std::string()));
        // The error text is read before this reset. A failed database must not be kept, because
        // SetProjectCRSCode takes a non-null workingDB_ as open.
        workingDB_.reset();
        return false;
    }
    databasesFolder_ = databasesFolder;
    epsg_ = std::make_unique<EPSG::EPSG_ModuleData>(projectCRSCode, databasesFolder);
    // epsg_ gets a plain pointer, so workingDB_ must outlive it; Release therefore resets epsg_
    // first.
    epsg_->SetWorkingDB(workingDB_.get());
    // The import comes before LoadCRS so that the projection is loaded from a database that
    // already has the CRS. It also needs databasesFolder_, set above.
    TakeCRSFromReference(projectCRSCode);
    LoadCRS(*epsg_);
    return true;
}

void ModuleData::TakeCRSFromReference(std::int32_t code) {
    // A project whose CRS the working database lacks (a new database, a project from elsewhere)
    // gets it from the reference database, as a pick in the Setup window would.
    EPSG::CoordRefSys_EPSG_DAO* crss = workingDB_->GetCoordRefSysDAO();
    // Nothing is imported for a project without a CRS, for a code already present, or into a
    // read-only database.
    if (code <= 0 || !crss || crss->CodeExists(code) || workingDB_->IsReadOnly()) return;
    const std::string path = EPSG::GetReferenceDBPath(databasesFolder_);
    std::error_code error;
    // A missing or unreadable reference database is no error here: the import is skipped and Open
    // carries on with what the working database holds.
    if (path.empty() || !std::filesystem::exists(path, error)) return;
    auto reference = EPSG::EPSG_DB::CreateReference(path, databasesFolder_);
    if (reference->IsInError()) return;
    EPSG::Importer(reference.get(), workingDB_.get()).Import(code, EPSG::EntityType::CoordRefSys);
}

std::vector<std::int32_t> ModuleData::ProjectedCRSsOfPrj(const ProjectionSummary& prj, double radiansPerUnit,
                                                          std::int32_t baseCode) const {
    const std::string path = EPSG::GetReferenceDBPath(databasesFolder_);
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error)) {
        const auto reference = EPSG::EPSG_DB::CreateReference(path, databasesFolder_);
        // Once the reference database opens, its answer is final, even an empty one; the working
        // database is asked only when the reference is absent or in error.
        if (!reference->IsInError()) return EPSG::MatchingProjectedCRSs(*reference, prj, radiansPerUnit, baseCode);
    }
    return workingDB_ ? EPSG::MatchingProjectedCRSs(*workingDB_, prj, radiansPerUnit, baseCode) : std::vector<std::int32_t>();
}

bool ModuleData::PrjIsProjectGrid(const ProjectionSummary& prj, double radiansPerUnit) const {
    const EPSG::Projection* projection = epsg_ ? epsg_->GetProjection() : nullptr;
    return projection && EPSG::PrjMatchesDefinition(prj, radiansPerUnit, projection->GetDefinition());
}

bool ModuleData::ProjectPrjSummary(ProjectionSummary& summary) const {
    const auto* crs = epsg_ ? epsg_->GetProjectedCRS().get() : nullptr;
    if (!crs) return false;
    summary = EPSG::MakePrjSummary(*crs);
    return true;
}

void ModuleData::LoadCRS(EPSG::EPSG_ModuleData& epsg) {
    // Code 0 means the project has no CRS, so WGS 84 is read in place of a projection.
    if (epsg.GetProjectCRSCode() != 0)
        epsg.LoadProjection();
    else
        epsg.ReadWGS84();
}

std::int32_t ModuleData::GetProjectCRSCode() const { return epsg_ ? epsg_->GetProjectCRSCode() : 0; }

bool ModuleData::SetProjectCRSCode(std::int32_t code) {
    if (!workingDB_) return false;
    // Choosing the same code again keeps the existing object. A different code destroys it at the
    // move below, so pointers obtained from GetEPSGModuleData must be fetched again.
    if (epsg_ && epsg_->GetProjectCRSCode() == code) return true;
    // The database was seeded when the project opened; a new choice only reads it.
    auto chosen = std::make_unique<EPSG::EPSG_ModuleData>(code, databasesFolder_);
    chosen->DisableSeeding();
    chosen->SetWorkingDB(workingDB_.get());
    // The new data is loaded before it replaces epsg_, so the previous projection stays in place
    // until then.
    LoadCRS(*chosen);
    epsg_ = std::move(chosen);
    return true;
}

bool ModuleData::GeographicToGrid(double latitude, double longitude, double& easting, double& northing) const {
    const EPSG::Projection* projection = epsg_ ? epsg_->GetProjection() : nullptr;
    if (!projection) return false;
    // The results go through locals so that a conversion that fails part way cannot disturb the
    // caller's values.
    double e = 0.0, n = 0.0;
    if (!projection->GeographicToGridInCRSUnits(latitude, longitude, e, n)) return false;
    easting = e;
    northing = n;
    return true;
}

bool ModuleData::GeographicToGridInDomain(double latitude, double longitude, double& easting, double& northing,
                                          EPSG::NotPlaced* why) const {
    const EPSG::Projection* projection = epsg_ ? epsg_->GetProjection() : nullptr;
    // Unlike GeographicToGrid, this passes the caller's variables straight on. Without a
    // projection the call is skipped, and why is left unset too.
    return projection && projection->GeographicToGridInDomain(latitude, longitude, easting, northing, why);
}

bool ModuleData::EdgeInDomain(const EPSG::GridPlace& from, const EPSG::GridPlace& to) const {
    const EPSG::Projection* projection = epsg_ ? epsg_->GetProjection() : nullptr;
    return projection && projection->EdgeInDomain(from, to);
}

bool ModuleData::GridToGeographic(double easting, double northing, double& latitude, double& longitude) const {
    const EPSG::Projection* projection = epsg_ ? epsg_->GetProjection() : nullptr;
    if (!projection) return false;
    double lat = 0.0, lon = 0.0;
    if (!projection->GridInCRSUnitsToGeographic(easting, northing, lat, lon)) return false;
    latitude = lat;
    longitude = lon;
    return true;
}

namespace {

template <class Visit>
void ForEachLoadedFile(App::OpenProjectState::FileSlots& files, std::int32_t count, Visit&& visit) {
    // The count covers listed files, some of which may have an empty slot or not be loaded; both
    // are skipped.
    for (std::int32_t i = 0; i < count; ++i)
        if (SPS::TFileData* file = files.Find(static_cast<std::size_t>(i)); file && file->loaded) visit(*file);
}

}  // namespace

bool ModuleData::ReadQCResults(const std::vector<FileSet>& fileSets, std::int32_t displayType, std::int32_t displayMode,
                               const std::string& projectFolder) {
    // A project without a folder has no QC database; one is never made in the working folder.
    if (projectFolder.empty()) return true;
    DB::QCDBManager manager(projectFolder);
    std::vector<SPS::TLineData*> lines;
    for (const auto& [files, count] : fileSets)
        ForEachLoadedFile(*files, count, [&](SPS::TFileData& file) {
            // These are pointers into each file's own line storage, so the lines must not be added
            // to or removed until LoadCompareValues returns. Gathering all sets first is what
            // allows a single read.
            for (SPS::TLineData& line : file.lines) lines.push_back(&line);
        });
    manager.LoadCompareValues(lines, displayType, displayMode);
    return true;
}

bool ModuleData::ReadCurrentData(App::OpenProjectState::FileSlots& files, std::int32_t count,
                                 const std::string& projectFolder, std::string& message) {
    if (projectFolder.empty()) return true;
    DB::QCDBManager manager(projectFolder);
    std::vector<SPS::TFileData*> loaded;
    ForEachLoadedFile(files, count, [&](SPS::TFileData& file) { loaded.push_back(&file); });
    if (loaded.empty()) return true;
    // Without a reader every loaded file counts as having no data, so three loaded files give a
    // message that ends "3 files with no data". The return value stays true either way; only the
    // message tells the caller.
    const std::size_t withoutData = currentReader_ ? currentReader_(manager, loaded) : loaded.size();
    if (withoutData > 0) message = "Read current data for lines: " + std::to_string(withoutData) + " files with no data";
    return true;
}

}  // namespace Domain
