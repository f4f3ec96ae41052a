#pragma once
// Which dataset a database holds: the reference database's version history, or "USER" and
// "WORKING" for the program's own databases. (The schema version steps are members of EPSG_DB.)
#include <string>

namespace Domain {

namespace EPSG {
class EPSG_DB;
}

class DBVersion {
public:
    explicit DBVersion(EPSG::EPSG_DB& database);

    std::string version;
    double date = 0;  // day-based date-time; 0 when the database gives none
    std::string source;
};

}  // namespace Domain
