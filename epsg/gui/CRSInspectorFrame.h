#pragma once
// The view of one CRS below the CRS list: its properties and what it refers to, as a tree.
#include <string>

#include <QWidget>

class QTreeWidget;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

class CRSInspectorFrameObserver {
public:
    // The frame saved a change to an entity.
    virtual void OnInspectorChanged() = 0;

protected:
    ~CRSInspectorFrameObserver() = default;
};

class TCRSInspectorFrame : public QWidget {
    Q_OBJECT
public:
    TCRSInspectorFrame(QWidget* parent, CRSInspectorFrameObserver* observer, Domain::EPSG::EPSG_DB* db);
    // Code 0 or a code without a CRS shows an empty tree.
    void ShowCRS(int code, bool keep_expanded);
    void ShowNode(int index);
    int GetShownCode() const { return shown_code; }
    QTreeWidget* GetTree() const { return tree; }

private:
    CRSInspectorFrameObserver* observer;
    Domain::EPSG::EPSG_DB* database;
    QTreeWidget* tree;
    int shown_code = 0;
};

}  // namespace Gui
