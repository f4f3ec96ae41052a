#pragma once
// The shared vocabulary of the EPSG entity model: entity kinds, the closed type vocabularies whose
// positions the entities keep, listing rows, record metadata and integrity findings.
#include <stdexcept>
#include <string>
#include <vector>

namespace Domain::EPSG {

class EPSG_DB;

// Stored and compared as plain integers (name tables, DAO choice, recent-codes sections): keep the order.
enum class EntityType : int {
    Area = 0,
    CoordAxis = 1,
    CoordAxisName = 2,
    CoordOp = 3,
    CoordOpMethod = 4,
    CoordOpParm = 5,
    CoordOpParmVal = 6,
    CoordRefSys = 7,
    CoordSys = 8,
    Datum = 9,
    DatumEnsembleMember = 10,
    Ellipsoid = 11,
    Extent = 12,
    PrimeMeridian = 13,
    Scope = 14,
    UOM = 15,
    Usage = 16,
};
inline constexpr int ENTITY_TYPE_COUNT = 17;

std::string EntityTypeLongName(int type);
std::string EntityTypeShortName(int type);

// Shared bodies of the vocabulary functions. Index lookups ignore case; -1 when absent.
std::string VocabularyText(int position, const char* const* table, int count);
int VocabularyIndex(const std::string& text, const char* const* table, int count);
std::vector<std::string> VocabularyList(const char* const* table, int count);

std::string CoordOpTypeName(int position);
int CoordOpTypeIndex(const std::string& text);
std::string CoordSysTypeName(int position);
int CoordSysTypeIndex(const std::string& text);
std::vector<std::string> CoordSysTypeNames();
std::string CRSKindName(int position);
int CRSKindIndex(const std::string& text);
std::vector<std::string> CRSKindNames();
std::string DatumTypeName(int position);
int DatumTypeIndex(const std::string& text);
std::vector<std::string> DatumTypeNames();
std::string UOMTypeName(int position);
int UOMTypeIndex(const std::string& text);
std::vector<std::string> UOMTypeNames();

// A stored revision date that is no calendar date. Readers report it for the row it came from.
class RevisionDateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Revision dates: "yyyy-mm-dd" text <-> day-based date-time (days since 1899-12-30).
// Parts that are not whole numbers count as 1; a non-calendar date throws RevisionDateError.
double ParseRevisionDate(const std::string& text);
std::string FormatRevisionDate(double date);
// Today's local date, time part 0, as a day-based date-time.
double TodayDate();

bool IsWGS84Geographic2DCode(int code);
bool IsWGS84Geographic3DCode(int code);
bool IsWGS84Code(int code);
bool IsWGS84(int code, const std::string& name);

struct EntitySummary {
    int code = 0;
    std::string name;
    std::string description;  // for CRS listings: the CRS kind text
    bool deprecated = false;
    int list_index = 0;
    int integrity_status = 0;

    bool IsWGS84() const;
    std::string GetCRSKindAbbreviation() const;
};

struct EntityMetaData {
    std::string remarks;
    std::string information_source;
    std::string data_source = "USER";
    double revision_date = TodayDate();
    // A stored revision date that names no calendar day, kept so that saving the record unchanged
    // writes it back as it was; empty otherwise.
    std::string unreadable_revision_date;
    std::string change_id;
    bool deprecated = false;
    // In memory only: 0 not checked, 1 matches its reference, 2 validated user record, 3 problems.
    int integrity_status = 0;
    std::vector<std::string> integrity_errors;
};

struct IntegrityError : EntitySummary {
    IntegrityError(int code, const std::string& name, const std::vector<std::string>& messages, int level);
    std::vector<std::string> messages;
    int level = 0;
};

// An entity that a new user entity will refer to, with the database it comes from (not owned).
struct EntitySource {
    explicit EntitySource(const std::string& label = std::string()) : label(label) {}
    EntitySource(int code, EPSG_DB* database) : code(code), database(database) {}
    const std::string& GetLabel() const { return label; }

    int code = 0;
    EPSG_DB* database = nullptr;
    std::string label;
};

}  // namespace Domain::EPSG
