#pragma once
// One CRS of one EPSG database as a tree of its components (area, extent, coordinate system,
// datum, projection, base CRS, transformations, compound parts) with, beside it, the selected
// component's own detail form embedded, or for the transformations header a plain list of them.
// The shown entity may be edited and saved from here.
#include <map>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "epsg/db/EPSG_DB.h"
#include "epsg/manager/CRSWalker.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace Gui {

class DBForm;

class CRSInspectorFrameObserver {
public:
    // The frame saved a change to an entity.
    virtual void OnInspectorChanged() = 0;

protected:
    ~CRSInspectorFrameObserver() = default;
};

class TCRSInspectorFrame : public QWidget, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    using FormKey = std::pair<Domain::EPSG::EntityType, int>;

    TCRSInspectorFrame(QWidget* parent, CRSInspectorFrameObserver* observer, Domain::EPSG::EPSG_DB* db);
    ~TCRSInspectorFrame() override;

    // A code without a CRS leaves the tree empty and the shown code as it was.
    void ShowCRS(int code, bool keep_expanded);
    void ShowNode(int index);
    // What a click in the tree does: unsaved edits of the shown form are settled first.
    void SelectNode(int index);
    void Save();
    bool CanClose();
    DBForm* GetCurrentForm() const;
    int GetShownCode() const { return shown_code; }
    QTreeWidget* GetTree() const { return CRSTree; }
    const Domain::EPSG::TreeNodeList& GetNodes() const { return nodes; }
    // The tree item of node index, null when there is none.
    QTreeWidgetItem* GetItem(int index) const;
    void SetTreeWidthPercent(int percent);
    int GetCachedFormCount() const;

    void OnEntityTypeChanged(Domain::EPSG::EntityType type) override;
    void OnDatabaseChanged() override;
    void OnDatabaseClosed() override;

    void CRSTreePopupMenuExpandAllClick();
    void CRSTreePopupMenuCollapseAllClick();
    void SaveButtonClick() { Save(); }

    QTreeWidget* CRSTree = nullptr;
    QSplitter* Splitter = nullptr;
    QScrollArea* DetailsScrollBox = nullptr;
    QLabel* EntityTypeLabel = nullptr;
    QLabel* EntityNameLabel = nullptr;
    QPushButton* SaveButton = nullptr;
    QWidget* DetailsPanel = nullptr;
    QPlainTextEdit* DetailsText = nullptr;
    QMenu* CRSTreePopupMenu = nullptr;
    // Names a projected CRS whose method the program does not implement.
    QLabel* MethodNoteLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DropStaleForms();
    void UpdateHeader();
    void ShowTransformationList(int header);
    void HideCurrentForm();
    bool CanSave() const;

    // The edit panel lives in DetailsPanel, not in its form: it is tracked to go with the form.
    struct CachedForm {
        QPointer<DBForm> form;
        QPointer<QWidget> panel;
    };
    void FreeForm(CachedForm& entry);

    std::map<FormKey, CachedForm> form_cache;
    QPointer<DBForm> current_form;
    Domain::EPSG::TreeNodeList nodes;
    CRSInspectorFrameObserver* observer;
    Domain::EPSG::EPSG_DB* database;
    int shown_code = 0;
    int shown_node = -1;  // the node whose details are shown
    int tree_width_percent = 30;
    bool divider_moved = false;
    bool rebuilding = false;  // tree items change without a user's choice
};

}  // namespace Gui
