#pragma once
// The QC page of the Setup window: the QC configuration of the open project, one category at a
// time, in a two-level tree (items, and their series with the series' tests), with the category's
// report options. The page edits working copies; they reach the project parameters when it is stored.
// QCSetupPage.cpp builds the page and shows, checks and stores a category; QCSetupPageTree.cpp holds
// the tree's nodes and drag and drop; QCSetupPageMenu.cpp the pop-up menu's commands.
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "qc/QCConfig.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
struct proj_parms_struct;
class TQCSetupPage;

// The tree takes drops itself: only item nodes move, and the page moves its working copies with them.
class TQCTreeView : public QTreeWidget {
    Q_OBJECT
public:
    TQCTreeView(TQCSetupPage* page, QWidget* parent);
    // The current node dropped on `target` (an item or series node; none drops after the last item).
    void DropOn(QTreeWidgetItem* target);

protected:
    void dropEvent(QDropEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    TQCSetupPage* page;
};

class TQCSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit TQCSetupPage(QWidget* parent = nullptr);

    // The parameters of the open project, which the page shows and stores into; the page keeps
    // the pointer and never owns it.
    void SetProject(proj_parms_struct* parms);

    void ShowQCParms(int category);
    void StoreQCParms();

    void AddQCItemNode(const Domain::QCParmList& item, const QC::ItemTests& tests);
    void FillQCItemNode(QTreeWidgetItem* node, const Domain::QCParmList& item, const QC::ItemTests& tests);
    void SetQCItemNodeText(QTreeWidgetItem* node, const Domain::QCParmList& item);
    void SetQCSeriesTestsText(QTreeWidgetItem* node, const QC::TestList& tests);
    std::int32_t NextFreeQCItemId() const { return Editor.NextFreeQCItemId(); }
    void MoveQCItem(int source, int target);

    // Handlers.
    void QCCategoryListChange();
    void QCBrowseReportFolderBtnClick();
    void BrowseFailCodeSPSFolderClick();
    void QCAddItemClick();
    void QCEditSelectedItemClick();
    void QCRemoveSelectedItemsClick();
    void QCAddTestForSelectedClick();
    void QCEditTestForSelectedClick();
    void QCRemoveTestForSelectedClick();
    void QCCopyTestsClick();
    void QCApplyCopiedTestsClick();
    void QCEnableAllClick();
    void QCDisableAllClick();
    void QCCollapseAllClick();
    void QCExpandAllClick();
    void QCPopupMenuPopup();
    // A dragged node dropped on the item node at `target`: false (nothing moved) for a series node.
    bool QCTreeViewReorderNode(QTreeWidgetItem* dragged, int target);

    // The dialogs, replaceable by tests: each edits the list in place and gives true for OK.
    std::function<bool(int category, const std::string& defaultFolder, Domain::QCParmList& item)> EditItem;
    std::function<bool(int itemType, Domain::QCParmList& test)> EditTest;
    // Picks one of the texts; false for Cancel.
    std::function<bool(const std::vector<std::string>& texts, std::string& chosen)> PickText;

    QC::QCConfigEditor Editor;
    int QCCategory = 0;

    QComboBox* QCCategoryList;
    TQCTreeView* QCTreeView;
    QLabel* RightClickHint;
    QComboBox* QCTrendSort;
    QLineEdit* QCReportFolder;
    QPushButton* QCBrowseReportFolderBtn;
    QLineEdit* QCReportPrefix;
    QLineEdit* QCPlotsPerPage;
    QLineEdit* FailCodePrecedence;
    QLineEdit* FailCodeSPSFolder;
    QPushButton* BrowseFailCodeSPSFolder;
    QCheckBox* QCIncludeSPSFileNameInReportName;
    QCheckBox* QCIncludeENInCompareCsv;
    QCheckBox* QCWriteTestResultsToTextFile;
    QMenu* QCPopupMenu;
    QAction *QCAddItem, *QCEditSelectedItem, *QCRemoveSelectedItems, *QCAddTestForSelected, *QCEditTestForSelected,
        *QCCopyTests, *QCApplyCopiedTests, *QCRemoveTestForSelected, *QCEnableAll, *QCDisableAll, *QCCollapseAll,
        *QCExpandAll;

private:
    // The selected nodes in tree order, and where a node stands.
    std::vector<QTreeWidgetItem*> SelectedNodes() const;
    QC::QCNodeRef RefOf(const QTreeWidgetItem* node) const;
    void UpdateHint();
    void RebuildTree();
    bool ChooseTestDescription(std::string& chosen);
    // The item dialog's default folder: the category's report folder as last stored, not the edit's.
    std::string StoredReportFolder() const;
    // The selected series nodes in tree order (or from the last), until visit gives false.
    void ForEachSelectedSeries(bool lastFirst,
                               const std::function<bool(QTreeWidgetItem*, std::size_t, std::size_t)>& visit);

    proj_parms_struct* project = nullptr;
    bool filling = false;
};
