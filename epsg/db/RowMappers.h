#pragma once
// Row mappers: one entity of the EPSG model to and from one row of its epsg_* table, in the column
// layout of the database's schema state. No transactions, notices or caches here: those are the
// access objects' and the database's.
#include <map>
#include <memory>
#include <string>

#include "db/SQLiteWrapper.h"
#include "epsg/EntityTypes.h"

namespace Domain::EPSG {

class Area;
class CoordAxis;
class CoordAxisName;
class CoordOp;
class CoordOpMethod;
class CoordOpParm;
class CoordOpParmVal;
class CoordRefSys;
class CoordSys;
class Datum;
class DatumEnsembleMember;
class Ellipsoid;
class Extent;
class PrimeMeridian;
class Scope;
class UOM;
class Usage;

class DBMapper {
public:
    DBMapper(DB::SQLite* connection, int schema_state) : schema_state(schema_state), connection(connection) {}

    // The six metadata columns from column first on (five without remarks).
    void ReadMetaData(const DB::SQLiteResult& result, EntityMetaData& meta_data, int first, bool with_remarks) const;
    void BindMetaData(DB::SQLiteQuery& query, const EntityMetaData& meta_data, bool with_remarks) const;
    // "remarks = ?, ... deprecated = ? " and, unless last, a comma.
    static std::string MetaDataUpdateSQL(bool with_remarks, bool last);

    int GetSchemaState() const { return schema_state; }

    static int Int(const DB::SQLiteResult& result, int column) { return result.ColumnInt(column); }
    static double Real(const DB::SQLiteResult& result, int column) { return result.ColumnDouble(column); }
    static std::string Text(const DB::SQLiteResult& result, int column) { return result.ColumnText(column); }
    static bool Bool(const DB::SQLiteResult& result, int column) { return result.ColumnInt(column) > 0; }
    // The revision date of a row. A text that names no calendar day reads as undated, is kept for
    // writing back and is reported among the entity's integrity errors.
    static void ReadRevisionDate(const DB::SQLiteResult& result, int column, EntityMetaData& meta_data);
    static std::string RevisionDateText(const EntityMetaData& meta_data);

protected:
    // The number of columns the table has in this database, asked once: rows of older layouts end
    // early and are never read past their end.
    int TableColumnCount(const std::string& table) const;

    // A vocabulary text outside its list reads as -1; the text itself is kept per code so that
    // saving the entity back writes it unchanged.
    int ReadVocabulary(const DB::SQLiteResult& result, int column, int code, int (*index_of)(const std::string&));
    std::string VocabularyTextFor(int code, int index, std::string (*name_of)(int)) const;

    int schema_state;
    DB::SQLite* connection;  // the database's, never closed here

private:
    mutable std::map<std::string, int> column_counts;
    std::map<int, std::string> unlisted_texts;
};

template <class T>
class EntityDBMapper : public DBMapper {
public:
    using DBMapper::DBMapper;
    virtual ~EntityDBMapper() = default;

    virtual void ReadRow(const DB::SQLiteResult& result, T* entity) = 0;
    // False on any failure of the SQLite layer; nothing of a failed statement stays.
    virtual bool Insert(T* entity) { return Write(entity, false); }
    virtual bool Update(T* entity) { return Write(entity, true); }
    virtual std::string GetUpdateSQL() const { return std::string(); }
    virtual std::string GetInsertSQL() const { return std::string(); }
    virtual void Bind(T* /*entity*/, DB::SQLiteQuery& /*query*/, bool /*for_update*/) {}

private:
    bool Write(T* entity, bool for_update) {
        const std::string sql = for_update ? GetUpdateSQL() : GetInsertSQL();
        if (sql.empty() || entity == nullptr)
            return false;
        try {
            auto query = connection->PrepareQuery(sql);
            Bind(entity, *query, for_update);
            connection->ExecutePrepared(*query);
            return true;
        } catch (const DB::SQLiteException&) {
            return false;
        }
    }
};

// Areas are read from version-9 databases only and never written.
class Area_DBMapper : public EntityDBMapper<Area> {
public:
    using EntityDBMapper::EntityDBMapper;
    void ReadRow(const DB::SQLiteResult& result, Area* entity) override;
};

#define VELMOR_EPSG_MAPPER(Name, T)                                                 \
    class Name : public EntityDBMapper<T> {                                         \
    public:                                                                         \
        using EntityDBMapper::EntityDBMapper;                                       \
        void ReadRow(const DB::SQLiteResult& result, T* entity) override;           \
        std::string GetUpdateSQL() const override;                                  \
        std::string GetInsertSQL() const override;                                  \
        void Bind(T* entity, DB::SQLiteQuery& query, bool for_update) override;     \
    }

VELMOR_EPSG_MAPPER(CoordAxis_DBMapper, CoordAxis);
VELMOR_EPSG_MAPPER(CoordAxisName_DBMapper, CoordAxisName);
VELMOR_EPSG_MAPPER(CoordOp_DBMapper, CoordOp);
VELMOR_EPSG_MAPPER(CoordOpMethod_DBMapper, CoordOpMethod);
VELMOR_EPSG_MAPPER(CoordOpParm_DBMapper, CoordOpParm);
VELMOR_EPSG_MAPPER(CoordRefSys_DBMapper, CoordRefSys);
VELMOR_EPSG_MAPPER(CoordSys_DBMapper, CoordSys);
VELMOR_EPSG_MAPPER(Datum_DBMapper, Datum);
VELMOR_EPSG_MAPPER(DatumEnsembleMember_DBMapper, DatumEnsembleMember);
VELMOR_EPSG_MAPPER(Ellipsoid_DBMapper, Ellipsoid);
VELMOR_EPSG_MAPPER(Extent_DBMapper, Extent);
VELMOR_EPSG_MAPPER(PrimeMeridian_DBMapper, PrimeMeridian);
VELMOR_EPSG_MAPPER(Scope_DBMapper, Scope);
VELMOR_EPSG_MAPPER(UOM_DBMapper, UOM);
VELMOR_EPSG_MAPPER(Usage_DBMapper, Usage);

#undef VELMOR_EPSG_MAPPER

// Reads the rows of the parameter-value query (value joined with its usage row); values can be
// inserted but not updated.
class CoordOpParmVal_DBMapper : public EntityDBMapper<CoordOpParmVal> {
public:
    using EntityDBMapper::EntityDBMapper;
    void ReadRow(const DB::SQLiteResult& result, CoordOpParmVal* entity) override;
    std::string GetInsertSQL() const override;
    void Bind(CoordOpParmVal* entity, DB::SQLiteQuery& query, bool for_update) override;
};

}  // namespace Domain::EPSG
