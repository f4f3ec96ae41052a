#pragma once
// The QC windows move texts between the logic's std::string and the controls' QString all the time.
#include <QString>

#include <string>

namespace QC {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace QC
