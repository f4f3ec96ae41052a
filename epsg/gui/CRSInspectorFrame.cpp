#include "epsg/gui/CRSInspectorFrame.h"

#include <algorithm>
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
    // Lines of one referenced entity share its type text: they go under one node named after it.
    struct Group {
        std::string type;
        QTreeWidgetItem* item = nullptr;
    };
    std::vector<Group> groups;
    for (const std::string& line : lines) {
        int level = 0;
        std::string type, label, value;
        if (!SplitPropertyLine(line, level, type, label, value))
            continue;
        level = std::max(level, 0);
        QTreeWidgetItem* parent = nullptr;
        if (level > 0) {
            groups.resize(static_cast<size_t>(level) + 1);
            Group& group = groups[static_cast<size_t>(level)];
            if (!group.item || group.type != type) {
                QTreeWidgetItem* above = level > 1 ? groups[static_cast<size_t>(level) - 1].item : nullptr;
                const QStringList texts{ToQString(type), QString()};
                group.item = above ? new QTreeWidgetItem(above, texts) : new QTreeWidgetItem(tree, texts);
                group.type = type;
                groups.resize(static_cast<size_t>(level) + 1);
            }
            parent = group.item;
            if (label == "name" && parent->text(1).isEmpty())
                parent->setText(1, ToQString(value));
        }
        const QStringList texts{ToQString(label), ToQString(value)};
        if (parent)
            new QTreeWidgetItem(parent, texts);
        else
            new QTreeWidgetItem(tree, texts);
    }
    tree->expandToDepth(0);
}

void TCRSInspectorFrame::ShowNode(int index) {
    if (QTreeWidgetItem* item = tree->topLevelItem(index))
        tree->setCurrentItem(item);
}

}  // namespace Gui
