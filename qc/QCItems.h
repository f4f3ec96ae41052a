#pragma once
// The five kinds of QC item on the line of a QCProcess: attributes, the comparison with a line of
// another data set, the separation of two sources, killed stations and missed stations. Each takes
// the points in the line's QC range into its result's series, then runs the item's tests; messages
// go to the process's list.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"

#include <vector>

namespace Domain::SPS {
class TLineData;
}

namespace QC {

class QCProcess;

class QCItems {
public:
    // Per series of the item, its configured tests in order.
    using SeriesTests = std::vector<std::vector<Domain::QCParmList>>;

    // The process is observed and must outlive the object.
    explicit QCItems(QCProcess& process) : process_(process) {}

    bool AttributeItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    // The line against one line of the compare data set, every point of that line eligible.
    bool CompareItem(const Domain::SPS::TLineData& matched, const Domain::QCParmList& item, const SeriesTests& tests,
                     qc_results_struct& result);
    // Separation of the line's two sources, each shot against the other source's track at its time.
    bool SourceSeparationItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    bool KilledStationsItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    // False, with a message, when the line's point increment is unknown or 0.
    bool MissedStationsItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);

private:
    QCProcess& process_;
};

}  // namespace QC
