#pragma once
// The relation check: every relation record against the loaded source and receiver lines, in parts
// that threads can check at once.
#include "scan/Integrity.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Domain::SPS {
class TFileData;
}  // namespace Domain::SPS

namespace Scan {

class ReportText;

// The relation check of a file against the loaded source and receiver data, in parts of whole lines
// for checking on threads of their own: each part starts from the search state that the lines before
// it leave, so that the parts' texts, one after the other, are the text of one pass (one part). The
// parts are planned from the line names and numbers alone; the points are searched when a part is
// checked, so the source and receiver lines must not move from then on. The file and the lists are
// not copied: they must outlive the check.
class RelationCheck {
public:
    // At most `parts` parts of about equal numbers of records, none much smaller than `minRecords`.
    RelationCheck(const Domain::SPS::TFileData& file, const std::vector<Domain::SPS::TFileData*>& sources,
                  const std::vector<Domain::SPS::TFileData*>& receivers, double stationIncrement, std::size_t parts,
                  std::size_t minRecords);
    ~RelationCheck();
    RelationCheck(const RelationCheck&) = delete;
    RelationCheck& operator=(const RelationCheck&) = delete;

    std::size_t Parts() const;
    // Several parts may be checked at once, each into a report of its own. A stopped part ends
    // within a few thousand records, its text cut short.
    void CheckPart(std::size_t part, ReportText& report, IScanProgress* progress = nullptr,
                   ScanStop* stop = nullptr) const;

private:
    struct plan;
    std::unique_ptr<plan> plan_;
};

}  // namespace Scan
