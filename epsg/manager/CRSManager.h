#pragma once
// The domain service behind the CRS manager window and the CRS selection frame: creates user CRSs,
// projections and transformations in a user or working EPSG database after importing everything
// they refer to, finds who uses an entity, deletes safely, and imports entities and geodetic
// parameter files. Every create, import and delete is one update batch of its database that is
// rolled back as a whole on any failure; the reason is kept in the last error text.
#include <set>
#include <string>
#include <vector>

#include "epsg/Entity.h"
#include "epsg/EntityOptions.h"
#include "epsg/EntityTypes.h"
#include "epsg/manager/EntityHolders.h"
#include "epsg/manager/Importer.h"

namespace Domain::EPSG {

class CoordOp;
class CoordOpMethod;
class CoordRefSys;
class EPSG_DAO;
class EPSG_DB;

// A user or a component of an entity.
struct UsageSummary {
    EntityType type = EntityType::UOM;
    EntitySummary summary;

    // "<long type name>: <code> - <name>".
    std::string ToString() const;
};
using UsageSummaryList = std::vector<UsageSummary>;

class CRSManagerObserver {
public:
    virtual void OnCRSCreated(int database_kind, int code) = 0;
    virtual void OnTransformationCreated(int database_kind, int code) = 0;

protected:
    ~CRSManagerObserver() = default;
};

class CRSManager {
public:
    explicit CRSManager(CRSManagerObserver* observer = nullptr) : observer(observer) {}

    // --- Creating user data --------------------------------------------------------------------
    bool CreateCRS(EPSG_DB& target, CRSOptions& options);
    // Null on failure. Called by CreateCRS inside its batch; on its own it opens one.
    std::shared_ptr<CoordOp> CreateProjection(EPSG_DB& target, ProjectionOptions& options);
    bool CreateTransformation(EPSG_DB& target, TransformationOptions& options);

    bool ValidateCRSOptions(CRSOptions& options);
    bool ValidateTransformationOptions(TransformationOptions& options);
    bool CheckCoordSys(const EntitySource& coord_sys, int expected_type, int expected_dimension);
    // Every parameter of the method needs a text, and every one that is not a file a number.
    // Missing entries are added to the map empty.
    bool CheckMethodParameterValues(const EntitySource& method, ParmOptionsMap& parameters);
    bool CheckSourceDatabase(const EntitySource& source);
    bool CheckEntityExists(int code, EPSG_DAO* dao, const std::string& role);

    // Makes the entity available in the target and writes its code there. An entity chosen in the
    // target itself (or with no database) is used as it is. False, with the reason, when the import
    // failed.
    bool ImportReferenced(EPSG_DB& target, const EntitySource& source, EntityType type, int& code);
    bool AddScopeAndUsage(EPSG_DB& target, const std::string& table, int object_code, const EntitySource& extent,
                          const std::string& scope);

    // --- Users and deleting ----------------------------------------------------------------------
    // The holders stay the caller's; null when nothing outside the databases is asked.
    void SetHolders(const EntityHolders* entity_holders) { holders = entity_holders; }
    // What forbids deleting the entity: the holders' lines, then its users in the database.
    std::vector<std::string> FindUserLines(EPSG_DB& db, EntityType type, int code);
    bool FindUsers(EPSG_DB& db, EntityType type, int code, UsageSummaryList& users);
    void GetExclusiveComponents(EPSG_DB& db, EntityType type, int code, UsageSummaryList& components);
    // The conversion of a projected CRS that no other entity uses, which goes when the CRS is
    // deleted; 0 when there is none.
    int GetUnsharedConversion(EPSG_DB& db, int crs_code);
    // Refused, with the users named, while anything that stays still refers to the entity. A CRS
    // takes the operations from and to it, its usages and a conversion no other CRS uses along, in
    // one transaction.
    bool Delete(EPSG_DB& db, EntityType type, int code);
    void DeleteUsers(EPSG_DB& db, const UsageSummaryList& list);
    void DeleteUsersOfType(EPSG_DB& db, EntityType type, const UsageSummaryList& list);

    // --- Import entry points -----------------------------------------------------------------------
    // Proposes the names of the entities a geodetic parameter file will give; false when it cannot
    // be read (the names are then empty; the reason is the last error).
    bool GetGeoFileNames(const std::string& file_name, std::string& geographic_crs_name,
                         std::string& projected_crs_name, std::string& transformation_name,
                         std::string& ellipsoid_name);
    // False when the file cannot be read or its mapping stopped part way (nothing is then written).
    bool ImportGeoFile(EPSG_DB& target, const std::string& file_name, const std::string& geographic_crs_name,
                       const std::string& projected_crs_name, const std::string& transformation_name,
                       const std::string& ellipsoid_name);
    int ImportFromKind(int kind, EntityType type, int code, EPSG_DB* reference, EPSG_DB* user, EPSG_DB* working);
    int Import(EPSG_DB& source, EPSG_DB& target, EntityType type, int code);

    std::string GetLastError() const { return last_error; }
    CRSManagerLog GetLog() const { return log; }

private:
    void AddUsersByField(EPSG_DAO* dao, EntityType type, const std::string& column, int code,
                         UsageSummaryList& users);
    void AddConcatenatedUsers(EPSG_DB& db, int code, UsageSummaryList& users);
    void AddIfExclusive(EPSG_DB& db, int owner, const Entity* component, UsageSummaryList& components);
    void CollectExclusiveComponents(EPSG_DB& db, EntityType type, int code, UsageSummaryList& components,
                                    std::set<int>& visited_crs);
    bool DeleteRows(EPSG_DB& db, EntityType type, int code, CRSManagerLog& deleted);
    bool DeleteOne(EPSG_DB& db, EntityType type, int code);
    std::string UsersRefusal(const std::string& subject, const std::vector<std::string>& lines) const;
    bool BuildParameterValues(EPSG_DB& target, EPSG_DB* unit_source, const CoordOpMethod& method,
                              ParmOptionsMap& parameters, CoordOp& op);
    std::shared_ptr<CoordOp> CreateProjectionInBatch(EPSG_DB& target, ProjectionOptions& options);

    CRSManagerObserver* observer;
    const EntityHolders* holders = nullptr;
    std::string last_error;
    CRSManagerLog log;
};

}  // namespace Domain::EPSG
