/*
 * Opens one SQLite file or in-memory database, creates or upgrades its schema where writing is
 * allowed, and builds the access objects that share its connection. The constructor runs the whole
 * opening; an SQLite failure while opening leaves an error text and no connection. Change notices
 * from the access objects pass through here to the observers. While an update is open they are
 * held in pending_types and overflow, and FinishOutermostUpdate sends them once the last level
 * ends, so update_depth must match the transaction levels begun on the connection. Closing tells
 * the observers first, then frees the access objects, and the connection last.
 */
#include "epsg/db/EPSG_DB.h"

#include <algorithm>

#include <exception>
#include <filesystem>
#include <unistd.h>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGSchema.h"

namespace fs = std::filesystem;

namespace Domain::EPSG {

EPSG_DB::EPSG_DB(int kind, const std::string& path, const std::string& databases_folder, bool in_memory,
                 bool read_only)
    : kind(kind), in_memory(in_memory), read_only(read_only), path(path), databases_folder(databases_folder) {
    Open();
}

EPSG_DB::~EPSG_DB() { Close(); }

std::unique_ptr<EPSG_DB> EPSG_DB::CreateReference(const std::string& path, const std::string& databases_folder) {
    return std::make_unique<EPSG_DB>(EPSG_DB_REFERENCE, path, databases_folder, false, true);
}

std::unique_ptr<EPSG_DB> EPSG_DB::CreateUser(const std::string& path, const std::string& databases_folder,
                                             bool read_only) {
    return std::make_unique<EPSG_DB>(EPSG_DB_USER, path, databases_folder, false, read_only);
}

std::unique_ptr<EPSG_DB> EPSG_DB::CreateWorking(const std::string& path, const std::string& databases_folder,
                                                bool read_only) {
    return std::make_unique<EPSG_DB>(EPSG_DB_WORKING, path, databases_folder, false, read_only);
}

std::string EPSG_DB::GetErrorText() const {
    if (error)
        return error_text;
    return connection ? std::string() : "could not open database";
}

std::string EPSG_DB::GetRecentCodesPath() const {
    // Kept beside the database: /data/user.db gives /data/recent_codes.ini. With an empty path the
    // name is relative to the current folder.
    if (path.empty())
        return "recent_codes.ini";
    return fs::path(path).parent_path().string() + "/recent_codes.ini";
}

// The unchecked cast holds because CreateDAOs stores each access object under its own type; an
// empty slot gives null.
UOM_EPSG_DAO* EPSG_DB::GetUOMDAO() const { return static_cast<UOM_EPSG_DAO*>(GetDAO(EntityType::UOM)); }

Ellipsoid_EPSG_DAO* EPSG_DB::GetEllipsoidDAO() const {
    return static_cast<Ellipsoid_EPSG_DAO*>(GetDAO(EntityType::Ellipsoid));
}

bool EPSG_DB::operator==(const EPSG_DB& other) const {
    // In-memory databases may carry equal or empty paths without sharing data, so only the very
    // same object counts as equal.
    if (in_memory || other.in_memory)
        return this == &other;
    return path == other.path;
}

void EPSG_DB::RemoveObserver(EPSG_DB_Observer* observer) {
    // Takes out every entry of this pointer, so an observer added twice is gone after one call.
    std::erase(observers, observer);
}

// A notice walks a copy of the list; an observer that an earlier one removed (and perhaps freed)
// meanwhile is skipped.
bool EPSG_DB::IsObserver(EPSG_DB_Observer* observer) const {
    return std::find(observers.begin(), observers.end(), observer) != observers.end();
}

void EPSG_DB::SetError(const std::string& text) {
    error = true;
    error_text = text;
}

// --- Opening and closing -------------------------------------------------------------------------

void EPSG_DB::Open() {
    update_depth = 0;
    if (!path.empty() && !in_memory) {
        std::error_code ec;
        // operator== compares paths as text, so ./a.db and a.db must become the same absolute path
        // here. If that fails, the path stays as given.
        const fs::path absolute = fs::absolute(fs::path(path), ec);
        if (!ec)
            path = absolute.lexically_normal().string();
    }
    if (in_memory)
        OpenInMemory();
    else if (kind == EPSG_DB_REFERENCE)
        OpenReference();
    else
        OpenOrCreate();
    if (IsInError()) {
        // No access objects are created on this way out, so the getters return null after a failed
        // open and callers must expect that.
        connection.reset();
        return;
    }
    // Needs the schema state settled by the opening above, since the access objects are built with
    // its value.
    CreateDAOs();
    for (auto* dao : dao_list) dao->AddObserver(this);
}

void EPSG_DB::SetPragmas(bool read_only_connection) {
    connection->Execute("pragma encoding = utf8;");
    connection->ExecuteScalar("pragma locking_mode = normal;");
    connection->Execute("pragma synchronous = off;");
    // A writable file keeps its rollback journal on disk: with the journal in memory, a crash in
    // the middle of a transaction leaves a corrupt file.
    connection->ExecuteScalar(read_only_connection ? "pragma journal_mode = memory;" : "pragma journal_mode = delete;");
    connection->Execute("pragma temp_store = memory;");
    connection->Execute("pragma cache_size = 10000;");
    connection->ExecuteScalar("pragma busy_timeout = 5000;");
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // here, before an update can begin.
    if (!read_only_connection)
        connection->Execute("pragma foreign_keys = on;");
}

void EPSG_DB::OpenReference() {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        SetError("Unable to find EPSG DB at: " + path);
        return;
    }
    try {
        connection = std::make_unique<DB::SQLite>(path, DB::SQLite::ReadOnly);
        SetPragmas(true);
        ReadSchemaState();
    } catch (const DB::SQLiteException&) {
        connection.reset();
        SetError("error opening Reference EPSG DB at: " + path);
        return;
    }
    // Stands outside the try block: a failure to add the index is handled inside and leaves the
    // opened database usable.
    AddUsageIndex();
}

void EPSG_DB::AddUsageIndex() {
    // A database built from a dataset's own scripts has no index on its usages; each extent and scope
    // lookup would scan them all. It is added once where the file may be written, through a
    // connection of its own: this one stays read-only.
    const std::string folder = fs::path(path).parent_path().string();
    try {
        // SQLite writes its rollback journal beside the database, so the folder must be writable
        // as well as the file. A file without epsg_usage is left alone.
        if (connection->ExecuteScalar("select count(*) from sqlite_master where type = 'table' and name = 'epsg_usage'") == 0 ||
            connection->ExecuteScalar("select count(*) from sqlite_master where name = 'epsg_usage_index'") > 0 ||
            ::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0)
            return;
        DB::SQLite writer(path, DB::SQLite::ReadWrite);
        writer.ExecuteScalar("pragma busy_timeout = 5000;");
        writer.Execute(UsageIndexStatement());
    } catch (const DB::SQLiteException&) {
        // Locked or refused: the lookups work without the index, only slower.
    }
}

void EPSG_DB::OpenOrCreate() {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        SetError("cannot create DB at: \n    " + path + "\nfolder does not exist");
        return;
    }
    // Must be read before the connection opens, because opening for writing may create the file.
    const bool existed = fs::exists(path, ec);
    try {
        connection = std::make_unique<DB::SQLite>(path, read_only ? DB::SQLite::ReadOnly : DB::SQLite::ReadWrite);
        SetPragmas(read_only);
        if (!read_only) {
            // The state picks the step: 0 leads to the V9 upgrade, 1 to the V10 upgrade, and
            // otherwise an older user version is just raised. New and empty files are tested first
            // because they have no tables to upgrade.
            ReadSchemaState();
            // A file without any table (left by an earlier failed open) is as good as new.
            const bool empty = connection->ExecuteScalar("select count(*) from sqlite_master") == 0;
            if (!existed || empty)
                CreateSchema();
            else if (schema_state == 0)
                UpgradeFromV9();
            else if (schema_state == 1)
                UpgradeFromV10();
            else if (ReadUserVersion() < EPSG_SCHEMA_VERSION)
                SetUserVersion(EPSG_SCHEMA_VERSION);
        }
        // Read again because creating or upgrading may have changed the state that CreateDAOs
        // passes on. For a read-only file this is the first reading.
        ReadSchemaState();
    } catch (const std::exception& e) {
        // Also a failed backup copy or a stored row that cannot be imported: the database stays as
        // it was and the object reports the failure.
        connection.reset();
        SetError("error creating DB at " + path + " :\n\n" + e.what());
    }
}

void EPSG_DB::OpenInMemory() {
    try {
        connection = std::make_unique<DB::SQLite>(":memory:", DB::SQLite::ReadWrite);
        SetPragmas(false);
        CreateSchema();
    } catch (const DB::SQLiteException& e) {
        connection.reset();
        SetError(std::string("error opening in-memory EPSG DB\n\n(") + e.what() + ")");
    }
}

void EPSG_DB::CreateDAOs() {
    const int state = schema_state;
    DB::SQLite* c = connection.get();
    // Hands ownership to the array and returns the pointer with its concrete type, which later
    // constructors need.
    auto put = [this](EntityType type, auto dao) {
        auto* raw = dao.get();
        daos[static_cast<size_t>(type)] = std::move(dao);
        return raw;
    };
    // The order follows the dependencies: constructors take plain pointers to access objects made
    // before them, such as axis_name and uom for the axes.
    auto* uom = put(EntityType::UOM, std::make_unique<UOM_EPSG_DAO>(c, state));
    auto* area = put(EntityType::Area, std::make_unique<Area_EPSG_DAO>(c, state));
    auto* axis_name = put(EntityType::CoordAxisName, std::make_unique<CoordAxisName_EPSG_DAO>(c, state));
    auto* axis = put(EntityType::CoordAxis, std::make_unique<CoordAxis_EPSG_DAO>(c, state, axis_name, uom));
    auto* parm = put(EntityType::CoordOpParm, std::make_unique<CoordOpParm_EPSG_DAO>(c, state));
    auto* method = put(EntityType::CoordOpMethod, std::make_unique<CoordOpMethod_EPSG_DAO>(c, state, parm));
    auto* value = put(EntityType::CoordOpParmVal, std::make_unique<CoordOpParmVal_EPSG_DAO>(c, state, parm, uom));
    auto* extent = put(EntityType::Extent, std::make_unique<Extent_EPSG_DAO>(c, state));
    auto* scope = put(EntityType::Scope, std::make_unique<Scope_EPSG_DAO>(c, state));
    auto* usage = put(EntityType::Usage, std::make_unique<Usage_EPSG_DAO>(c, state));
    auto* ellipsoid = put(EntityType::Ellipsoid, std::make_unique<Ellipsoid_EPSG_DAO>(c, state, uom));
    auto* pm = put(EntityType::PrimeMeridian, std::make_unique<PrimeMeridian_EPSG_DAO>(c, state, uom));
    auto* member = put(EntityType::DatumEnsembleMember, std::make_unique<DatumEnsembleMember_EPSG_DAO>(c, state));
    auto* cs = put(EntityType::CoordSys, std::make_unique<CoordSys_EPSG_DAO>(c, state, axis));
    auto* datum = put(EntityType::Datum, std::make_unique<Datum_EPSG_DAO>(c, state, ellipsoid, pm, area, member,
                                                                          extent, scope, usage));
    auto* crs = put(EntityType::CoordRefSys,
                    std::make_unique<CoordRefSys_EPSG_DAO>(c, state, area, extent, cs, datum, scope, usage));
    auto* op = put(EntityType::CoordOp, std::make_unique<CoordOp_EPSG_DAO>(c, state, area, extent, crs, method,
                                                                         value, scope, uom, usage));
    // CRSs and operations need each other. The operations are built second, so the CRS side gets
    // its pointer afterwards.
    crs->SetCoordOpDAO(op);
    dao_list.clear();
    // Collects the filled slots in the order of EntityType, so loops over dao_list need no null
    // test.
    for (auto& dao : daos)
        if (dao)
            dao_list.push_back(dao.get());
}

void EPSG_DB::Close() {
    // Set first, so that ClearCaches sends no database-changed notice after the observers have
    // been told of the closing.
    closing = true;
    NotifyDatabaseClosed();
    ClearCaches();
    // The access objects hold plain pointers to the connection, so they must go before it.
    for (auto& dao : daos) dao.reset();
    dao_list.clear();
    // SQLite rolls back an update still open.
    connection.reset();
}

// --- Notices and updates -------------------------------------------------------------------------

void EPSG_DB::NotifyEntityTypeChanged(EntityType type) {
    if (update_depth > 0) {
        // At most four types are held. With four in the set, the next notice sets overflow
        // instead, and the end of the update sends one database-changed notice in place of single
        // ones.
        if (pending_types.size() >= 4)
            overflow = true;
        else
            pending_types.insert(type);
        return;
    }
    for (auto* observer : std::vector<EPSG_DB_Observer*>(observers))
        if (IsObserver(observer)) observer->OnEntityTypeChanged(type);
}

void EPSG_DB::NotifyDatabaseChanged() {
    if (update_depth > 0) {
        overflow = true;
        return;
    }
    for (auto* observer : std::vector<EPSG_DB_Observer*>(observers))
        if (IsObserver(observer)) observer->OnDatabaseChanged();
}

void EPSG_DB::NotifyDatabaseClosed() {
    for (auto* observer : std::vector<EPSG_DB_Observer*>(observers))
        if (IsObserver(observer)) observer->OnDatabaseClosed();
}

void EPSG_DB::BeginUpdate() {
    if (update_depth == 0)
        pending_types.clear();
    if (connection)
        connection->BeginTransaction();
    // Counted after BeginTransaction, so an exception there leaves the depth unchanged.
    ++update_depth;
}

bool EPSG_DB::EndUpdate(bool force) {
    // At depth 3, force closes three levels, while a plain call closes one and leaves 2. At depth
    // 0 there is nothing to close.
    const int levels = force ? update_depth : (update_depth > 0 ? 1 : 0);
    // Lowered before the transactions end, so that a throwing commit does not leave its level
    // counted as open.
    update_depth -= levels;
    bool committed = true;
    std::exception_ptr failure;
    for (int i = 0; i < levels && connection; ++i) {
        try {
            if (!connection->EndTransaction())
                committed = false;
        } catch (...) {
            // Kept and rethrown at the end, so that the caches are cleared and the observers told
            // before the caller sees the exception.
            failure = std::current_exception();
            committed = false;
            break;
        }
    }
    if (update_depth == 0)
        FinishOutermostUpdate(committed);
    if (failure)
        std::rethrow_exception(failure);
    return committed;
}

void EPSG_DB::AbandonUpdate() {
    if (update_depth == 0)
        return;
    --update_depth;
    // For an inner level nothing is announced yet; the outermost EndUpdate learns of the rollback
    // when EndTransaction returns false.
    if (connection)
        connection->RollbackTransaction();
    if (update_depth == 0)
        FinishOutermostUpdate(false);
}

void EPSG_DB::FinishOutermostUpdate(bool committed) {
    // Both the types and the overflow flag are taken out and reset before a notice goes out, as an
    // observer may begin a new update in its callback. update_depth is 0 by now, so the Notify
    // calls deliver instead of holding back.
    const std::set<EntityType> types = std::move(pending_types);
    pending_types.clear();
    bool overflowed = overflow;
    overflow = false;
    if (!committed) {
        // The cached entities may hold what was rolled back.
        for (auto* dao : dao_list) dao->ClearCache();
        // A rollback may concern types that were never recorded, so one database-changed notice
        // replaces the list.
        overflowed = true;
    }
    if (overflowed) {
        NotifyDatabaseChanged();
        return;
    }
    for (EntityType type : types) NotifyEntityTypeChanged(type);
}

EPSG_DB::ScopedUpdate::~ScopedUpdate() {
    if (!open)
        return;
    try {
        database.AbandonUpdate();
    } catch (...) {
        // Never let a second failure out of the unwinding; SQLite rolls back on close.
    }
}

bool EPSG_DB::ScopedUpdate::Commit() {
    // Cleared before EndUpdate, which may throw: the destructor would otherwise close a second
    // level.
    open = false;
    return database.EndUpdate(false);
}

// --- Caches and entity store -----------------------------------------------------------------------

void EPSG_DB::ClearCaches() {
    for (auto* dao : dao_list) dao->ClearCache();
    // FinishOutermostUpdate clears the caches with its own loop instead of calling this method, so
    // that just one notice goes out.
    if (!closing)
        NotifyDatabaseChanged();
}

void EPSG_DB::DisableCaches() {
    for (auto* dao : dao_list) dao->DisableCache();
}

void EPSG_DB::EnableCaches() {
    for (auto* dao : dao_list) dao->EnableCache();
}

namespace {

template <class Dao, class T>
EntityPtr AddThrough(Dao* dao, const EntityPtr& entity) {
    // Null when the object is not of the class its entity type announces, so a mismatched entity
    // is refused instead of reaching the wrong access object.
    auto typed = std::dynamic_pointer_cast<T>(entity);
    if (!dao || !typed)
        return nullptr;
    return dao->Add(typed);
}

}  // namespace

EntityPtr EPSG_DB::Add(EntityPtr entity) {
    if (!entity)
        return nullptr;
    // The type picks both the access object and the class to cast to. An area, or a type without a
    // case here, gives null.
    switch (entity->GetEntityType()) {
        case EntityType::UOM: return AddThrough<UOM_EPSG_DAO, UOM>(GetUOMDAO(), entity);
        case EntityType::Ellipsoid: return AddThrough<Ellipsoid_EPSG_DAO, Ellipsoid>(GetEllipsoidDAO(), entity);
        case EntityType::Area: return nullptr;
        case EntityType::CoordAxis: return AddThrough<CoordAxis_EPSG_DAO, CoordAxis>(GetCoordAxisDAO(), entity);
        case EntityType::CoordAxisName:
            return AddThrough<CoordAxisName_EPSG_DAO, CoordAxisName>(GetCoordAxisNameDAO(), entity);
        case EntityType::CoordOpMethod:
            return AddThrough<CoordOpMethod_EPSG_DAO, CoordOpMethod>(GetCoordOpMethodDAO(), entity);
        case EntityType::CoordOp: return AddThrough<CoordOp_EPSG_DAO, CoordOp>(GetCoordOpDAO(), entity);
        case EntityType::CoordRefSys:
            return AddThrough<CoordRefSys_EPSG_DAO, CoordRefSys>(GetCoordRefSysDAO(), entity);
        case EntityType::CoordSys: return AddThrough<CoordSys_EPSG_DAO, CoordSys>(GetCoordSysDAO(), entity);
        case EntityType::Datum: return AddThrough<Datum_EPSG_DAO, Datum>(GetDatumDAO(), entity);
        case EntityType::DatumEnsembleMember:
            return AddThrough<DatumEnsembleMember_EPSG_DAO, DatumEnsembleMember>(GetDatumEnsembleMemberDAO(), entity);
        case EntityType::Extent: return AddThrough<Extent_EPSG_DAO, Extent>(GetExtentDAO(), entity);
        case EntityType::PrimeMeridian:
            return AddThrough<PrimeMeridian_EPSG_DAO, PrimeMeridian>(GetPrimeMeridianDAO(), entity);
        case EntityType::Scope: return AddThrough<Scope_EPSG_DAO, Scope>(GetScopeDAO(), entity);
        case EntityType::Usage: return AddThrough<Usage_EPSG_DAO, Usage>(GetUsageDAO(), entity);
        default: return nullptr;
    }
}

// Builds a getter from a name: Area gives Area_EPSG_DAO* GetAreaDAO(), with the second argument
// naming the slot in daos. The cast needs the complete classes, hence the access object headers
// above.
#define VELMOR_EPSG_DAO_GETTER(Name, Type) \
    Name##_EPSG_DAO* EPSG_DB::Get##Name##DAO() const { return static_cast<Name##_EPSG_DAO*>(GetDAO(EntityType::Type)); }
VELMOR_EPSG_DAO_GETTER(Area, Area)
VELMOR_EPSG_DAO_GETTER(CoordAxis, CoordAxis)
VELMOR_EPSG_DAO_GETTER(CoordAxisName, CoordAxisName)
VELMOR_EPSG_DAO_GETTER(CoordOpMethod, CoordOpMethod)
VELMOR_EPSG_DAO_GETTER(CoordOpParm, CoordOpParm)
VELMOR_EPSG_DAO_GETTER(CoordOpParmVal, CoordOpParmVal)
VELMOR_EPSG_DAO_GETTER(CoordRefSys, CoordRefSys)
VELMOR_EPSG_DAO_GETTER(CoordOp, CoordOp)
VELMOR_EPSG_DAO_GETTER(CoordSys, CoordSys)
VELMOR_EPSG_DAO_GETTER(Datum, Datum)
VELMOR_EPSG_DAO_GETTER(DatumEnsembleMember, DatumEnsembleMember)
VELMOR_EPSG_DAO_GETTER(Extent, Extent)
VELMOR_EPSG_DAO_GETTER(PrimeMeridian, PrimeMeridian)
VELMOR_EPSG_DAO_GETTER(Scope, Scope)
VELMOR_EPSG_DAO_GETTER(Usage, Usage)
#undef VELMOR_EPSG_DAO_GETTER

}  // namespace Domain::EPSG
