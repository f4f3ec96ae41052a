/*
 * Supplies the table-specific half of the row operations: for fourteen tables, the update and
 * insert texts, the binding of a record and the reading of a row. The generic code in EntityDao
 * prepares one of these texts and calls BindEntity on it, or runs a select and calls ReadEntity.
 * Everything works by position, so the create text, InsertSQL, UpdateSQL, BindEntity and
 * ReadEntity of a table have to change together. A series also carries a list of specs, which is
 * packed into one text column on writing and unpacked on reading.
 */
#include "db/QCDBDao.h"

#include "app/StringUtils.h"

#include <cstdio>
#include <initializer_list>

namespace DB {

namespace {

// "update <table> set a = ?, b = ? <where>"
std::string UpdateText(const std::string& table, std::initializer_list<const char*> columns, const std::string& where) {
    // The placeholders follow the column list, and those of the where part come last. For qc_value
    // this gives "update qc_value set series_id = ?, value = ? where id = ?;", so the id is the
    // third value bound.
    std::string text = "update " + table + " set ";
    bool first = true;
    for (const char* column : columns) {
        if (!first)
            text += ", ";
        first = false;
        text += column;
        text += " = ?";
    }
    return text + " " + where;
}

// "insert into <table> values (NULL,?,?);" for tables whose id SQLite assigns, else "(?,?);".
std::string InsertText(const std::string& table, int parameters, bool withId) {
    // No columns are named, so the values must fill the whole table in the order of its create
    // text. The parameter count leaves out the id: for qc_value, 2 gives "insert into qc_value
    // values (NULL,?,?);", and the NULL makes SQLite assign the id.
    std::string text = "insert into " + table + " values (";
    if (withId)
        text += "NULL,";
    for (int i = 0; i < parameters; ++i)
        text += i == 0 ? "?" : ",?";
    return text + ");";
}

// Brings the closing semicolon with it and takes the one value bound after the columns.
const std::string WhereId = "where id = ?;";

// Reads the columns of a row in order.
class RowReader {
public:
    // One reader serves one row: the column counter starts at 0 and there is no way to set it
    // back.
    explicit RowReader(SQLiteResult& result) : result_(result) {}
    // The type of the member passed selects the overload, so changing a member's type also changes
    // how its column is read. Each call moves on by one column and returns the reader, which is
    // what allows the chained calls below. Leaving out a member shifts all that follow it.
    RowReader& operator()(std::int32_t& v) { result_.GetInt(column_++, v); return *this; }
    RowReader& operator()(std::int64_t& v) { result_.GetInt64(column_++, v); return *this; }
    RowReader& operator()(double& v) { result_.GetDouble(column_++, v); return *this; }
    RowReader& operator()(std::string& v) { result_.GetString(column_++, v); return *this; }
    RowReader& operator()(char& v) { result_.GetChar(column_++, v); return *this; }
    RowReader& operator()(bool& v) { result_.GetBool(column_++, v); return *this; }
    // Needs a name of its own because a date is held in a double, and the plain overload would
    // read the column as a real. It is the counterpart of BindDateTimeText.
    RowReader& DateTime(double& v) { result_.GetDateTime(column_++, v); return *this; }
    // For a flag kept in an integer column: 0 reads as false and any other number as true.
    RowReader& NonZero(bool& v) { v = result_.ColumnInt(column_++) != 0; return *this; }

private:
    // A reference, so the reader must not outlive the result it reads from.
    SQLiteResult& result_;
    int column_ = 0;
};

// The vessel and current members that a shot point's current data and a line's point share, in
// their column order.
template <class Point>
void BindVesselAndCurrent(SQLiteQuery& q, const Point& e) {
    // Takes seven placeholders in a row. Both tables that use it keep these columns side by side
    // in this order; a column inserted between them in one table would break the sharing.
    q.Bind(e.vsl_spd);
    q.Bind(e.vsl_cmg);
    q.Bind(e.doff);
    q.Bind(e.a_spd);
    q.Bind(e.a_dir);
    q.Bind(e.x_spd);
    q.Bind(e.x_dir);
}

// The reader is passed by reference so that the caller can go on at the column after these seven.
template <class Point>
void ReadVesselAndCurrent(RowReader& r, Point& e) {
    r(e.vsl_spd)(e.vsl_cmg)(e.doff)(e.a_spd)(e.a_dir)(e.x_spd)(e.x_dir);
}

// The shortest of the general forms that reads back to the same real.
std::string RealText(double value) {
    // The longest text of a double with 17 digits, with sign, point and exponent, is 24
    // characters, so the buffer has room to spare.
    char text[40];
    // Fifteen digits keep ordinary values short, such as 0.1, while 17 are enough to restore any
    // double. The sum 0.1 + 0.2 reads back as plain 0.3 at 15 and 16 digits, which is a different
    // number, and so ends as 0.30000000000000004. A NaN equals nothing, itself included, so it
    // leaves the loop with the 17 digit form.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (Utils::ToDouble(text, 0.0) == value)
            break;
    }
    return text;
}

}  // namespace

// Writes three pieces for a spec, without any mark between specs: Min 0.5, Max 2 and Tag 3 give
// "0.5,2,3", and a second spec continues after a comma. An empty list gives an empty text, which
// ParseSpecList turns back into an empty list.
std::string SpecListText(const std::vector<App::sps_qc_spec_struct>& specs) {
    std::string text;
    for (const auto& spec : specs) {
        if (!text.empty())
            text += ",";
        text += RealText(spec.Min) + "," + RealText(spec.Max) + "," + std::to_string(spec.Tag);
    }
    return text;
}

// The reverse of SpecListText: pieces are taken in threes as Min, Max and Tag, with 0 passed as
// the fallback for a piece that is not a number.
std::vector<App::sps_qc_spec_struct> ParseSpecList(const std::string& text) {
    std::vector<App::sps_qc_spec_struct> specs;
    if (text.empty())
        return specs;
    const std::vector<std::string> pieces = Utils::SplitText(text, ',', true);
    // An incomplete group at the end is dropped: with seven pieces the loop runs for i = 0 and 3
    // and stops at 6, as 8 is not below 7. Adding to i, instead of subtracting from the unsigned
    // size, keeps lists of fewer than two pieces from wrapping round.
    for (std::size_t i = 0; i + 2 < pieces.size(); i += 3) {
        App::sps_qc_spec_struct spec;
        spec.Min = Utils::ToDouble(pieces[i], 0.0);
        spec.Max = Utils::ToDouble(pieces[i + 1], 0.0);
        spec.Tag = Utils::ToInt(pieces[i + 2], 0);
        specs.push_back(spec);
    }
    return specs;
}

// --- qc_line ----------------------------------------------------------------------------------------

QCLineDao::QCLineDao() : EntityDao("qc_line") {}
// Ids grow with each insert, so this is the order in which the lines were stored.
std::string QCLineDao::OrderBy() const { return "id"; }
// Names the columns in the order in which BindEntity binds them; the names are not checked against
// the members, so a swap would store values in the wrong columns without an error.
std::string QCLineDao::UpdateSQL() const {
    return UpdateText(TableName(), {"type", "name", "number", "file_name", "seq", "jd", "time", "qc_status",
                                    "metric_conv", "fsp", "lsp", "sw_status"}, WhereId);
}
// Twelve is the number of columns besides the id, and of the values bound below when inserting.
std::string QCLineDao::InsertSQL() const { return InsertText(TableName(), 12, true); }
// One sequence serves both statements, because the insert leaves the id to SQLite and the update
// needs it only at the end, for its where part.
void QCLineDao::BindEntity(SQLiteQuery& q, qc_line_struct& e, bool forUpdate) {
    q.Bind(e.type);
    q.Bind(e.name);
    q.Bind(e.number);
    q.Bind(e.file_name);
    q.Bind(e.seq);
    q.Bind(e.jd);
    q.Bind(e.time);
    q.Bind(e.qc_status);
    q.Bind(e.metric_conv);
    q.Bind(e.fsp);
    q.Bind(e.lsp);
    q.Bind(e.sw_status);
    if (forUpdate)
        q.Bind(e.id);
}
// The id comes first here although it is bound last, since "select *" returns the columns in table
// order.
void QCLineDao::ReadEntity(SQLiteResult& r, qc_line_struct& e) {
    RowReader{r}(e.id)(e.type)(e.name)(e.number)(e.file_name)(e.seq)(e.jd)(e.time)(e.qc_status)(e.metric_conv)(
        e.fsp)(e.lsp)(e.sw_status);
}

// --- qc_point ---------------------------------------------------------------------------------------

QCPointDao::QCPointDao() : EntityDao("qc_point") {}
// This table has no id column; its key is the line and the index within it. Points come back
// grouped by line and in index order, whatever the order of their insertion.
std::string QCPointDao::OrderBy() const { return "line_id, idx"; }
std::string QCPointDao::UpdateSQL() const {
    return UpdateText(TableName(), {"point_num", "code", "distance", "point_index", "E", "N"},
                      "where line_id = ? and idx = ?;");
}
// Eight values and no NULL: the caller must have set line_id and idx before the insert, as both
// are part of the primary key. A second row with the same pair is rejected by SQLite.
std::string QCPointDao::InsertSQL() const { return InsertText(TableName(), 8, false); }
// The two key members change places: they are the first columns of an insert, but they belong to
// the where part of an update and so come last there.
void QCPointDao::BindEntity(SQLiteQuery& q, sps_qc_point_struct& e, bool forUpdate) {
    if (!forUpdate) {
        q.Bind(e.line_id);
        q.Bind(e.idx);
    }
    q.Bind(e.point_num);
    q.Bind(e.code);
    q.Bind(e.distance);
    q.Bind(e.point_index);
    q.Bind(e.E);
    q.Bind(e.N);
    if (forUpdate) {
        q.Bind(e.line_id);
        q.Bind(e.idx);
    }
}
// Follows the insert order, with the key first.
void QCPointDao::ReadEntity(SQLiteResult& r, sps_qc_point_struct& e) {
    RowReader{r}(e.line_id)(e.idx)(e.point_num)(e.code)(e.distance)(e.point_index)(e.E)(e.N);
}

// --- qc_result --------------------------------------------------------------------------------------

QCResultDao::QCResultDao() : EntityDao("qc_result") {}
std::string QCResultDao::OrderBy() const { return "id"; }
// line_id is among the updated columns, so the entity must hold its right line even when another
// member is the one being changed.
std::string QCResultDao::UpdateSQL() const {
    return UpdateText(TableName(), {"idx", "line_id", "qc_type", "item_name", "compare_name", "code", "line_type",
                                    "point_index", "separate_codes"}, WhereId);
}
// Nine columns follow the id.
std::string QCResultDao::InsertSQL() const { return InsertText(TableName(), 9, true); }
void QCResultDao::BindEntity(SQLiteQuery& q, qc_results_header_struct& e, bool forUpdate) {
    q.Bind(e.idx);
    q.Bind(e.line_id);
    q.Bind(e.qc_type);
    q.Bind(e.item_name);
    q.Bind(e.compare_name);
    q.Bind(e.code);
    q.Bind(e.line_type);
    // A text in this table, whereas the column of the same name in qc_point is an integer.
    q.Bind(e.point_index);
    q.Bind(e.separate_codes);
    if (forUpdate)
        q.Bind(e.id);
}
void QCResultDao::ReadEntity(SQLiteResult& r, qc_results_header_struct& e) {
    RowReader{r}(e.id)(e.idx)(e.line_id)(e.qc_type)(e.item_name)(e.compare_name)(e.code)(e.line_type)(
        e.point_index)(e.separate_codes);
}

// --- qc_point_idx -----------------------------------------------------------------------------------

QCPointIdxDao::QCPointIdxDao() : EntityDao("qc_point_idx") {}
// The rows pair with a series' values by position: keep the order they were written in.
std::string QCPointIdxDao::OrderBy() const { return "rowid"; }
// Both columns form the key, so an update names its one row by both.
std::string QCPointIdxDao::UpdateSQL() const {
    // Three placeholders for a table of two columns, since point_idx appears in both the set and
    // the where part.
    return UpdateText(TableName(), {"point_idx"}, "where result_id = ? and point_idx = ?;");
}
// Both values come from the caller. The pair is the primary key, so the same point index cannot be
// stored twice for one result.
std::string QCPointIdxDao::InsertSQL() const { return InsertText(TableName(), 2, false); }
void QCPointIdxDao::BindEntity(SQLiteQuery& q, qc_point_idx_struct& e, bool forUpdate) {
    // The update order differs from the insert order from the first value on, so the two are
    // written out separately.
    if (forUpdate) {
        q.Bind(e.point_idx);
        q.Bind(e.result_id);
        q.Bind(e.point_idx);
        return;
    }
    q.Bind(e.result_id);
    q.Bind(e.point_idx);
}
void QCPointIdxDao::ReadEntity(SQLiteResult& r, qc_point_idx_struct& e) { RowReader{r}(e.result_id)(e.point_idx); }

// --- qc_series --------------------------------------------------------------------------------------

QCSeriesDao::QCSeriesDao() : EntityDao("qc_series") {}
std::string QCSeriesDao::OrderBy() const { return "id"; }
// spec_str is the one column here that does not come straight from a member the caller fills.
std::string QCSeriesDao::UpdateSQL() const {
    return UpdateText(TableName(), {"result_id", "type", "name", "unit_name", "mean", "min", "max", "sd", "spec_str",
                                    "line_type", "result_idx", "num_missed"}, WhereId);
}
// Twelve columns follow the id; the four statistics count singly.
std::string QCSeriesDao::InsertSQL() const { return InsertText(TableName(), 12, true); }
void QCSeriesDao::BindEntity(SQLiteQuery& q, qc_series_struct& e, bool forUpdate) {
    // The list is the master and the text is derived from it: a change made to spec_str alone is
    // overwritten here, on insert and on update. This write into the entity is why it is not
    // passed as const.
    e.spec_str = SpecListText(e.specs);
    q.Bind(e.result_id);
    q.Bind(e.type);
    q.Bind(e.name);
    q.Bind(e.unit_name);
    // The statistics are bound as mean, min, max, sd, the order of their columns, whatever their
    // order in the struct.
    q.Bind(e.stats.Mean);
    q.Bind(e.stats.Min);
    q.Bind(e.stats.Max);
    q.Bind(e.stats.StdDev);
    q.Bind(e.spec_str);
    q.Bind(e.line_type);
    q.Bind(e.result_idx);
    q.Bind(e.num_missed);
    if (forUpdate)
        q.Bind(e.id);
}
void QCSeriesDao::ReadEntity(SQLiteResult& r, qc_series_struct& e) {
    RowReader{r}(e.id)(e.result_id)(e.type)(e.name)(e.unit_name)(e.stats.Mean)(e.stats.Min)(e.stats.Max)(
        e.stats.StdDev)(e.spec_str)(e.line_type)(e.result_idx)(e.num_missed);
    // Must follow the row read, which fills spec_str, and replaces any specs the entity held
    // before. Rows from before version 4 got an empty text from the upgrade and so end up with no
    // specs.
    e.specs = ParseSpecList(e.spec_str);
}

// --- qc_value ---------------------------------------------------------------------------------------

QCValueDao::QCValueDao() : EntityDao("qc_value") {}
// The position of a value in its series pairs it with a row of qc_point_idx, so the values too
// must come back in the order they were written.
std::string QCValueDao::OrderBy() const { return "id"; }
std::string QCValueDao::UpdateSQL() const { return UpdateText(TableName(), {"series_id", "value"}, WhereId); }
// The series id and the value are bound; the value's own id comes from SQLite.
std::string QCValueDao::InsertSQL() const { return InsertText(TableName(), 2, true); }
void QCValueDao::BindEntity(SQLiteQuery& q, qc_value_struct& e, bool forUpdate) {
    q.Bind(e.series_id);
    q.Bind(e.value);
    if (forUpdate)
        q.Bind(e.id);
}
void QCValueDao::ReadEntity(SQLiteResult& r, qc_value_struct& e) { RowReader{r}(e.id)(e.series_id)(e.value); }

// --- qc_test ----------------------------------------------------------------------------------------

QCTestDao::QCTestDao() : EntityDao("qc_test") {}
std::string QCTestDao::OrderBy() const { return "id"; }
// The limits, the parameters and the outcome are rewritten together, so an update expects a fully
// filled entity.
std::string QCTestDao::UpdateSQL() const {
    return UpdateText(TableName(), {"series_id", "name", "type", "min", "max", "parm1", "parm2", "num_failures",
                                    "result"}, WhereId);
}
// Nine columns follow the id, from series_id to result.
std::string QCTestDao::InsertSQL() const { return InsertText(TableName(), 9, true); }
void QCTestDao::BindEntity(SQLiteQuery& q, qc_test_result_struct& e, bool forUpdate) {
    q.Bind(e.series_id);
    q.Bind(e.name);
    q.Bind(e.type);
    q.Bind(e.min);
    q.Bind(e.max);
    q.Bind(e.parm1);
    q.Bind(e.parm2);
    q.Bind(e.num_failures);
    q.Bind(e.result);
    if (forUpdate)
        q.Bind(e.id);
}
void QCTestDao::ReadEntity(SQLiteResult& r, qc_test_result_struct& e) {
    RowReader{r}(e.id)(e.series_id)(e.name)(e.type)(e.min)(e.max)(e.parm1)(e.parm2)(e.num_failures)(e.result);
}

// --- cur_file ---------------------------------------------------------------------------------------

CurFileDao::CurFileDao() : EntityDao("cur_file") {}
std::string CurFileDao::OrderBy() const { return "id"; }
std::string CurFileDao::UpdateSQL() const {
    return UpdateText(TableName(), {"path", "name", "size", "date_time", "status", "num_cells", "cell_size"},
                      WhereId);
}
// Seven columns follow the id.
std::string CurFileDao::InsertSQL() const { return InsertText(TableName(), 7, true); }
void CurFileDao::BindEntity(SQLiteQuery& q, Domain::current_file_struct& e, bool forUpdate) {
    q.Bind(e.path);
    q.Bind(e.name);
    q.Bind(e.size);
    // The member is a double but the column is text, so it needs this call; a plain Bind would
    // take the double overload. Reading goes back through DateTime.
    q.BindDateTimeText(e.date_time);
    q.Bind(e.status);
    q.Bind(e.num_cells);
    q.Bind(e.cell_size);
    if (forUpdate)
        q.Bind(e.id);
}
void CurFileDao::ReadEntity(SQLiteResult& r, Domain::current_file_struct& e) {
    // DateTime stands in the chain at the place of its column, after size, and the plain calls
    // carry on from the next one.
    RowReader{r}(e.id)(e.path)(e.name)(e.size).DateTime(e.date_time)(e.status)(e.num_cells)(e.cell_size);
}

// --- cur_record -------------------------------------------------------------------------------------

CurRecordDao::CurRecordDao() : EntityDao("cur_record") {}
std::string CurRecordDao::OrderBy() const { return "id"; }
std::string CurRecordDao::UpdateSQL() const {
    return UpdateText(TableName(), {"file_id", "date_time", "lat", "lon", "E", "N", "vsl_spd", "vsl_cmg"}, WhereId);
}
// Eight columns follow the id; the first of them, file_id, refers to a cur_file row that must
// exist while foreign keys are enforced.
std::string CurRecordDao::InsertSQL() const { return InsertText(TableName(), 8, true); }
void CurRecordDao::BindEntity(SQLiteQuery& q, Domain::current_record_struct& e, bool forUpdate) {
    q.Bind(e.file_id);
    // Written as text for the same reason as the date of a file, and read back with DateTime.
    q.BindDateTimeText(e.date_time);
    q.Bind(e.lat);
    q.Bind(e.lon);
    q.Bind(e.E);
    q.Bind(e.N);
    q.Bind(e.vsl_spd);
    q.Bind(e.vsl_cmg);
    if (forUpdate)
        q.Bind(e.id);
}
void CurRecordDao::ReadEntity(SQLiteResult& r, Domain::current_record_struct& e) {
    RowReader{r}(e.id)(e.file_id).DateTime(e.date_time)(e.lat)(e.lon)(e.E)(e.N)(e.vsl_spd)(e.vsl_cmg);
}

// --- cur_cell ---------------------------------------------------------------------------------------

CurCellDao::CurCellDao() : EntityDao("cur_cell") {}
std::string CurCellDao::OrderBy() const { return "id"; }
std::string CurCellDao::UpdateSQL() const { return UpdateText(TableName(), {"file_id", "idx", "depth"}, WhereId); }
std::string CurCellDao::InsertSQL() const { return InsertText(TableName(), 3, true); }
// idx is stored as given and, unlike the index of a qc_point, is not part of a key, so the table
// accepts repeated indexes in one file.
void CurCellDao::BindEntity(SQLiteQuery& q, Domain::current_cell_struct& e, bool forUpdate) {
    q.Bind(e.file_id);
    q.Bind(e.idx);
    q.Bind(e.depth);
    if (forUpdate)
        q.Bind(e.id);
}
void CurCellDao::ReadEntity(SQLiteResult& r, Domain::current_cell_struct& e) {
    RowReader{r}(e.id)(e.file_id)(e.idx)(e.depth);
}

// --- cur_data ---------------------------------------------------------------------------------------

CurDataDao::CurDataDao() : EntityDao("cur_data") {}
std::string CurDataDao::OrderBy() const { return "id"; }
// Both speed and direction pairs are rewritten along with the link to their record.
std::string CurDataDao::UpdateSQL() const {
    return UpdateText(TableName(), {"record_id", "cell_idx", "a_spd", "a_dir", "r_spd", "r_dir"}, WhereId);
}
std::string CurDataDao::InsertSQL() const { return InsertText(TableName(), 6, true); }
// record_id is a foreign key into cur_record, so the record is to be inserted first and its new id
// copied here. cell_idx is a plain integer without such a check.
void CurDataDao::BindEntity(SQLiteQuery& q, Domain::current_data_struct& e, bool forUpdate) {
    q.Bind(e.record_id);
    q.Bind(e.cell_idx);
    q.Bind(e.a_spd);
    q.Bind(e.a_dir);
    q.Bind(e.r_spd);
    q.Bind(e.r_dir);
    if (forUpdate)
        q.Bind(e.id);
}
void CurDataDao::ReadEntity(SQLiteResult& r, Domain::current_data_struct& e) {
    RowReader{r}(e.id)(e.record_id)(e.cell_idx)(e.a_spd)(e.a_dir)(e.r_spd)(e.r_dir);
}

// --- cur_data_point ---------------------------------------------------------------------------------

CurDataPointDao::CurDataPointDao() : EntityDao("cur_data_point") {}
std::string CurDataPointDao::OrderBy() const { return "id"; }
std::string CurDataPointDao::UpdateSQL() const {
    return UpdateText(TableName(), {"has_data", "date_time", "E", "N", "vsl_spd", "vsl_cmg", "doff", "a_spd", "a_dir",
                                    "x_spd", "x_dir"}, WhereId);
}
// Eleven values: four bound directly and seven by the shared helper.
std::string CurDataPointDao::InsertSQL() const { return InsertText(TableName(), 11, true); }
void CurDataPointDao::BindEntity(SQLiteQuery& q, Domain::current_data_point_struct& e, bool forUpdate) {
    // The column is declared as an integer, which is why the read side uses NonZero instead of the
    // overload for bool.
    q.Bind(e.has_data);
    q.BindDateTimeText(e.date_time);
    q.Bind(e.E);
    q.Bind(e.N);
    BindVesselAndCurrent(q, e);
    if (forUpdate)
        q.Bind(e.id);
}
void CurDataPointDao::ReadEntity(SQLiteResult& r, Domain::current_data_point_struct& e) {
    // A named reader, because the helper has to continue with the same counter: columns 0 to 4 are
    // read here, so the shared seven start at column 5.
    RowReader row{r};
    row(e.id).NonZero(e.has_data).DateTime(e.date_time)(e.E)(e.N);
    ReadVesselAndCurrent(row, e);
}

// --- cur_line_data ----------------------------------------------------------------------------------

CurLineDataDao::CurLineDataDao() : EntityDao("cur_line_data") {}
std::string CurLineDataDao::OrderBy() const { return "id"; }
std::string CurLineDataDao::UpdateSQL() const {
    return UpdateText(TableName(), {"line_name", "status", "file_name"}, WhereId);
}
// Three columns follow the id. In an upgraded file the last two were appended by versions 15 and
// 17, in this same order.
std::string CurLineDataDao::InsertSQL() const { return InsertText(TableName(), 3, true); }
void CurLineDataDao::BindEntity(SQLiteQuery& q, Domain::current_line_data_struct& e, bool forUpdate) {
    q.Bind(e.line_name);
    q.Bind(e.status);
    q.Bind(e.file_name);
    if (forUpdate)
        q.Bind(e.id);
}
// A row from before those upgrades reads back with status 0 and an empty file name.
void CurLineDataDao::ReadEntity(SQLiteResult& r, Domain::current_line_data_struct& e) {
    RowReader{r}(e.id)(e.line_name)(e.status)(e.file_name);
}

// --- cur_line_data_point ----------------------------------------------------------------------------

CurLineDataPointDao::CurLineDataPointDao() : EntityDao("cur_line_data_point") {}
std::string CurLineDataPointDao::OrderBy() const { return "id"; }
// The shared seven names stand between sp_idx and point_num, matching the helper's place in
// BindEntity.
std::string CurLineDataPointDao::UpdateSQL() const {
    return UpdateText(TableName(), {"line_id", "sp_idx", "vsl_spd", "vsl_cmg", "doff", "a_spd", "a_dir", "x_spd",
                                    "x_dir", "point_num", "point_index"}, WhereId);
}
// Eleven again, but split differently: two values before the shared seven and two after them.
std::string CurLineDataPointDao::InsertSQL() const { return InsertText(TableName(), 11, true); }
void CurLineDataPointDao::BindEntity(SQLiteQuery& q, Domain::current_line_data_point_struct& e, bool forUpdate) {
    q.Bind(e.line_id);
    q.Bind(e.sp_idx);
    BindVesselAndCurrent(q, e);
    // These two come after the shared block because version 17 appended them to the end of the
    // table.
    q.Bind(e.point_num);
    q.Bind(e.point_index);
    if (forUpdate)
        q.Bind(e.id);
}
void CurLineDataPointDao::ReadEntity(SQLiteResult& r, Domain::current_line_data_point_struct& e) {
    RowReader row{r};
    // Columns 0 to 2 are read here, 3 to 9 by the helper, and 10 and 11 after it; using a second
    // reader for the last two would start again at column 0.
    row(e.id)(e.line_id)(e.sp_idx);
    ReadVesselAndCurrent(row, e);
    row(e.point_num)(e.point_index);
}

}  // namespace DB
