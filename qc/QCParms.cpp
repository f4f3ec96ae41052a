/*
 * Turns a parameter position into text or a number, with a default for positions past the end.
 */
#include "qc/QCParms.h"

#include "app/StringUtils.h"

namespace QC {

const std::string& Parm(const Domain::QCParmList& list, std::size_t position) {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    return position < list.size() ? list[position] : empty;
}

double ParmReal(const Domain::QCParmList& list, std::size_t position) {
    return Utils::ToDouble(Parm(list, position), 0.0);
}

std::int32_t ParmInt(const Domain::QCParmList& list, std::size_t position) {
    return Utils::ToInt(Parm(list, position), 0);
}

}  // namespace QC
