#pragma once
// What the database window's files share: the roles under which tree nodes keep their place, and the
// text and image helpers of its nodes and cells.
#include <QString>
#include <QtCore/qnamespace.h>

#include <string>

class QTreeWidgetItem;

namespace DatabaseWindow {

inline constexpr int RoleCategory = Qt::UserRole;
inline constexpr int RoleFile = Qt::UserRole + 1;
inline constexpr int RoleLine = Qt::UserRole + 2;
inline constexpr int RoleImage = Qt::UserRole + 3;

// 8-bit names as they show (Utils::EightBitToUtf8).
QString ShowText(const std::string& text);
void SetImage(QTreeWidgetItem* node, int image);

}  // namespace DatabaseWindow
