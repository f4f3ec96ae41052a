#pragma once
// Builds the read-only reference EPSG database that a new installation lacks, from data the machine
// can install: PROJ's database (its rows of authority EPSG, mapped onto the program's schema), or an
// EPSG dataset release in its SQL script form (the dataset's own tables, as supplied).
#include <string>

namespace Domain::EPSG {

// Where Debian's proj-data package puts PROJ's database.
inline constexpr const char* DEFAULT_PROJ_DB_PATH = "/usr/share/proj/proj.db";
// The program that builds the reference database, as the user types it.
inline constexpr const char* REFERENCE_DB_TOOL = "velmor-refdb";

// The one sentence a user reads when no reference database is found at `path`.
std::string MissingReferenceDBAdvice(const std::string& path);

class ReferenceDBBuilder {
public:
    // Builds `target` from `source`: a ".zip" is read as an EPSG dataset release, any other file as
    // PROJ's database. The rows go into a temporary file beside the target, which is renamed into
    // place only when it is complete; an existing target is left untouched (false, with the reason).
    bool Build(const std::string& source, const std::string& target);

    const std::string& Error() const { return error; }
    // After a build: "<target>: EPSG dataset <version>, <n> coordinate reference systems".
    const std::string& Summary() const { return summary; }

private:
    void BuildFromProj(const std::string& proj_db, const std::string& file);
    void BuildFromDataset(const std::string& zip, const std::string& file);

    std::string error;
    std::string summary;
    std::string dataset_version;
};

}  // namespace Domain::EPSG
