#pragma once
// One SQLite database of the EPSG model with its connection, one access object per entity type,
// its error state and the windows that watch it: the read-only reference database, the user
// database, a project's working database, or an in-memory database.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "epsg/db/EPSGDao.h"
#include "epsg/EntityFactory.h"
#include "epsg/EntityTypes.h"

namespace DB {
class SQLite;
}

namespace Domain::EPSG {

class Area_EPSG_DAO;
class CoordAxis_EPSG_DAO;
class CoordAxisName_EPSG_DAO;
class CoordOpMethod_EPSG_DAO;
class CoordOpParm_EPSG_DAO;
class CoordOpParmVal_EPSG_DAO;
class CoordRefSys_EPSG_DAO;
class CoordOp_EPSG_DAO;
class CoordSys_EPSG_DAO;
class Datum_EPSG_DAO;
class DatumEnsembleMember_EPSG_DAO;
class Ellipsoid_EPSG_DAO;
class Extent_EPSG_DAO;
class PrimeMeridian_EPSG_DAO;
class Scope_EPSG_DAO;
class UOM_EPSG_DAO;
class Usage_EPSG_DAO;

enum EPSG_DBKind : int { EPSG_DB_REFERENCE = 0, EPSG_DB_USER = 1, EPSG_DB_WORKING = 2 };

// Implemented by the windows that watch a database.
class EPSG_DB_Observer {
public:
    virtual void OnEntityTypeChanged(EntityType type) = 0;
    virtual void OnDatabaseChanged() = 0;
    // The database is closing: drop the pointer to it.
    virtual void OnDatabaseClosed() = 0;

protected:
    ~EPSG_DB_Observer() = default;
};

class EPSG_DB : public EPSG_DAO_Observer, public EntityStore {
public:
    // Opens at once; test IsInError afterwards. An in-memory database ignores the path.
    EPSG_DB(int kind, const std::string& path, const std::string& databases_folder, bool in_memory, bool read_only);
    ~EPSG_DB() override;
    EPSG_DB(const EPSG_DB&) = delete;
    EPSG_DB& operator=(const EPSG_DB&) = delete;

    static std::unique_ptr<EPSG_DB> CreateReference(const std::string& path, const std::string& databases_folder);
    static std::unique_ptr<EPSG_DB> CreateUser(const std::string& path, const std::string& databases_folder,
                                               bool read_only);
    static std::unique_ptr<EPSG_DB> CreateWorking(const std::string& path, const std::string& databases_folder,
                                                  bool read_only);

    DB::SQLite* GetConnection() const { return connection.get(); }
    int GetKind() const { return kind; }
    bool IsReference() const { return kind == EPSG_DB_REFERENCE; }
    bool IsUser() const { return kind == EPSG_DB_USER; }
    bool IsReadOnly() const { return kind == EPSG_DB_REFERENCE || read_only; }
    bool IsEditable() const { return !IsReadOnly(); }
    bool IsInMemory() const { return in_memory; }
    const std::string& GetPath() const { return path; }
    const std::string& GetDatabasesFolder() const { return databases_folder; }
    int GetSchemaState() const { return schema_state; }
    bool IsV10Model() const { return schema_state != 0; }
    bool IsInError() const { return error || !connection; }
    std::string GetErrorText() const;
    std::string GetRecentCodesPath() const;
    std::string GetV9BackupPath() const { return path + ".v9_model.bak"; }
    bool IsV9ImportPending() const { return v9_import_pending; }

    // The access object of a type; null while the database is not open or for a type whose
    // access object this database does not have.
    EPSG_DAO* GetDAO(EntityType type) const { return daos[static_cast<size_t>(type)].get(); }
    UOM_EPSG_DAO* GetUOMDAO() const;
    Ellipsoid_EPSG_DAO* GetEllipsoidDAO() const;
    Area_EPSG_DAO* GetAreaDAO() const;
    CoordAxis_EPSG_DAO* GetCoordAxisDAO() const;
    CoordAxisName_EPSG_DAO* GetCoordAxisNameDAO() const;
    CoordOpMethod_EPSG_DAO* GetCoordOpMethodDAO() const;
    CoordOpParm_EPSG_DAO* GetCoordOpParmDAO() const;
    CoordOpParmVal_EPSG_DAO* GetCoordOpParmValDAO() const;
    CoordRefSys_EPSG_DAO* GetCoordRefSysDAO() const;
    CoordOp_EPSG_DAO* GetCoordOpDAO() const;
    CoordSys_EPSG_DAO* GetCoordSysDAO() const;
    Datum_EPSG_DAO* GetDatumDAO() const;
    DatumEnsembleMember_EPSG_DAO* GetDatumEnsembleMemberDAO() const;
    Extent_EPSG_DAO* GetExtentDAO() const;
    PrimeMeridian_EPSG_DAO* GetPrimeMeridianDAO() const;
    Scope_EPSG_DAO* GetScopeDAO() const;
    Usage_EPSG_DAO* GetUsageDAO() const;

    // Same file (absolute paths compared exactly), or the same in-memory object.
    bool operator==(const EPSG_DB& other) const;
    bool operator!=(const EPSG_DB& other) const { return !(*this == other); }

    void AddObserver(EPSG_DB_Observer* observer) { observers.push_back(observer); }
    void RemoveObserver(EPSG_DB_Observer* observer);
    bool IsObserver(EPSG_DB_Observer* observer) const;

    // An update is one transaction; notices are held back and merged until the outermost level ends.
    void BeginUpdate();
    // Closes one level (all levels with force); the outermost commits. When SQLite refuses the commit
    // or a level inside was abandoned, the whole update is rolled back, the caches are cleared and one
    // database-changed notice goes out; false then (a refused commit is raised after that).
    bool EndUpdate(bool force = false);
    // Closes one level and marks the update as failed: it is rolled back when its outermost level ends.
    void AbandonUpdate();
    int GetUpdateDepth() const { return update_depth; }

    // Closes an update level when it goes out of scope without Commit (an exception, an early
    // return), so no batch stays open.
    class ScopedUpdate {
    public:
        explicit ScopedUpdate(EPSG_DB& database) : database(database) { database.BeginUpdate(); }
        ~ScopedUpdate();
        ScopedUpdate(const ScopedUpdate&) = delete;
        ScopedUpdate& operator=(const ScopedUpdate&) = delete;
        // False when the update was rolled back.
        bool Commit();

    private:
        EPSG_DB& database;
        bool open = true;
    };

    void NotifyEntityTypeChanged(EntityType type);
    void NotifyDatabaseChanged();
    void NotifyDatabaseClosed();
    void OnEntityChanged(EntityType type) override { NotifyEntityTypeChanged(type); }

    void ClearCaches();
    void DisableCaches();
    void EnableCaches();
    void SetError(const std::string& text);

    // Saves through the access object of the entity's type; null when the type has none here or
    // saving failed.
    EntityPtr Add(EntityPtr entity) override;

    // Schema version steps.
    void ReadSchemaState();
    void SetUserVersion(int version);
    bool ColumnExists(const std::string& table, const std::string& column);

private:
    void Open();
    void Close();
    void OpenReference();
    void AddUsageIndex();
    void OpenOrCreate();
    void OpenInMemory();
    void SetPragmas(bool read_only_connection);
    void CreateDAOs();
    int ReadUserVersion();
    void CreateSchema();
    void UpgradeFromV9();
    void UpgradeFromV10();
    void ImportV9Data();
    void TakeV9Backup();
    void FinishOutermostUpdate(bool committed);

    std::array<std::unique_ptr<EPSG_DAO>, ENTITY_TYPE_COUNT> daos;
    int kind;
    bool in_memory;
    bool read_only;
    std::string path;
    std::string databases_folder;
    std::unique_ptr<DB::SQLite> connection;
    bool error = false;
    std::string error_text;
    int schema_state = 2;
    bool v9_import_pending = false;
    std::vector<EPSG_DB_Observer*> observers;
    int update_depth = 0;
    std::set<EntityType> pending_types;
    bool overflow = false;
    bool closing = false;
    std::vector<EPSG_DAO*> dao_list;
};

}  // namespace Domain::EPSG
