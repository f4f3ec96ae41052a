/*
 * Passes requests for a line's comparison values to a database manager that is created once and
 * reused; an empty project folder makes them do nothing.
 */
#include "map/QCLineLoader.h"

#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"

namespace Map {

QCLineLoader::QCLineLoader(std::string projectFolder) : folder_(std::move(projectFolder)) {}

// Defined here because the unique_ptr can only delete DB::QCDBManager where that class is
// complete.
QCLineLoader::~QCLineLoader() = default;

void QCLineLoader::LoadCompareValues(Domain::SPS::TLineData& line, int attribute) {
    if (folder_.empty()) return;
    if (!manager_) manager_ = std::make_unique<DB::QCDBManager>(folder_);
    manager_->LoadLineCompareValues(line, attribute, -1);
}

}  // namespace Map
