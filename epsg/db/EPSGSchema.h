#pragma once
// The one schema of every user, working and in-memory EPSG database, and the schema state that a
// database's user_version stands for.
#include <string>
#include <vector>

namespace Domain::EPSG {

inline constexpr int EPSG_SCHEMA_VERSION = 11;

// Schema states handed to the access objects and row mappers.
enum EPSGSchemaState : int {
    SCHEMA_V9 = 0,   // areas in epsg_area, older datum and CRS layouts
    SCHEMA_V10 = 1,  // extents, scopes and usages; epsg_datum without anchor_epoch
    SCHEMA_V11 = 2,  // the schema below
};

int SchemaStateOfUserVersion(int user_version);

// The 18 "CREATE TABLE IF NOT EXISTS" statements and the usage index, as one script: running it on
// a complete database changes nothing.
const std::string& SchemaScript();
// The index of usages by the object they belong to, which every extent and scope lookup needs; in
// the schema script, and added to reference databases built from a dataset that lacks it.
const std::string& UsageIndexStatement();
// The tables the script creates, in script order.
const std::vector<std::string>& SchemaTables();

}  // namespace Domain::EPSG
