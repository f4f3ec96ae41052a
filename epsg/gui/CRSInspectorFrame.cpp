#include "epsg/gui/CRSInspectorFrame.h"

#include <vector>

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/EntityFrames.h"

namespace Gui {

namespace {

// "level,type text,label,value": the value may itself hold commas.
bool SplitPropertyLine(const std::string& line, int& level, std::string& type, std::string& label, std::string& value) {
    const auto a = line.find(',');
    if (a == std::string::npos)
        return false;
    const auto b = line.find(',', a + 1);
    if (b == std::string::npos)
        return false;
    const auto c = line.find(',', b + 1);
    level = std::atoi(line.substr(0, a).c_str());
    type = line.substr(a + 1, b - a - 1);
    label = c == std::string::npos ? line.substr(b + 1) : line.substr(b + 1, c - b - 1);
    value = c == std::string::npos ? std::string() : line.substr(c + 1);
    return true;
}

}  // namespace

TCRSInspectorFrame::TCRSInspectorFrame(QWidget* parent, CRSInspectorFrameObserver* observer,
                                       Domain::EPSG::EPSG_DB* db)
    : QWidget(parent), observer(observer), database(db) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree = new QTreeWidget(this);
    tree->setColumnCount(2);
    tree->setHeaderLabels({"Property", "Value"});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setAlternatingRowColors(true);
    layout->addWidget(tree);
    if (parent) {
        if (!parent->layout()) {
            auto* host = new QVBoxLayout(parent);
            host->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
    }
}

void TCRSInspectorFrame::ShowCRS(int code, bool /*keep_expanded*/) {
    tree->clear();
    shown_code = 0;
    if (!database || code == 0)
        return;
    auto crs = database->GetCoordRefSysDAO()->Get(code);
    if (!crs)
        return;
    shown_code = code;
    std::vector<std::string> lines;
    crs->AppendProperties(lines, 0);
    std::vector<QTreeWidgetItem*> parents;
    for (const std::string& line : lines) {
        int level = 0;
        std::string type, label, value;
        if (!SplitPropertyLine(line, level, type, label, value))
            continue;
        if (level < 0)
            level = 0;
        parents.resize(static_cast<size_t>(level) + 1, nullptr);
        QTreeWidgetItem* parent = level > 0 ? parents[static_cast<size_t>(level) - 1] : nullptr;
        const QStringList texts{ToQString(label.empty() ? type : label), ToQString(value)};
        QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
        parents[static_cast<size_t>(level)] = item;
    }
    tree->expandToDepth(0);
}

void TCRSInspectorFrame::ShowNode(int index) {
    if (QTreeWidgetItem* item = tree->topLevelItem(index))
        tree->setCurrentItem(item);
}

}  // namespace Gui
