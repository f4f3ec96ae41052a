#pragma once
// The reusable list of SPS lines: one row per line of one or more files, sortable by any column
// (the direction reverses on each header click), with a status picture per row and a popup menu to
// select, filter, remove and view. Hosts place List in a panel of their own and may add items to
// PopupMenu. The rules live in qc/SPSListRows; this binds them to a tree view.
#include "qc/SPSListRows.h"

#include <QObject>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;

struct qc_line_struct;

namespace QC {

struct SPSListItem {
    sps_list_row_struct Row;
    bool Selected = false;
};

class TSPSList : public QObject {
    Q_OBJECT
public:
    TSPSList(QWidget* owner, bool qc = false);
    ~TSPSList() override;

    // The list view; the owner reparents it into its own panel.
    QTreeWidget* List = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* SelectByStatusMenu = nullptr;

    void ClearList();
    // Rows for every line of every file, in file order, then one sort by the list's comparison.
    void AddLines(const std::vector<Domain::SPS::TFileData*>& files);
    void AddFile(Domain::SPS::TFileData& file);
    // The QC status of the row of that line (file name and line name, both trimmed).
    void SetLineStatus(const qc_line_struct& line);
    void SortBy(int key);
    std::vector<int> GetSortOrder() const;
    // Each column's direction: +1, -1 or 0 (no order).
    void SetAllDirections(int direction);
    int Direction(int column) const { return directions_[static_cast<std::size_t>(column)]; }

    // Rows in display order.
    std::vector<const SPSListItem*> Rows() const;
    std::vector<const SPSListItem*> SelectedRows() const;
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The current row (-1 for none).
    int CurrentRow() const;
    void SetCurrentRow(int row);
    void SelectOnly(int row);
    void SetSelected(int row, bool selected);
    // Cells shown again from the rows' lines.
    void RefreshRows();

    void ListColumnClick(int column);
    void SelectAllClick();
    void SelectNoneClick();
    void InvertSelectionClick();
    void SelectByStatusClick(int status);
    // Rows whose cell in the column contains the text: selected (the others not), or kept (the
    // others removed from the list; their files and lines stay as they are).
    void SelectByText(int column, const std::string& text);
    void FilterByText(int column, const std::string& text);
    void SelectByClick(int column);
    void FilterClick(int column);
    void RemoveClick();
    void ViewFileClick();

    const std::string& FilterText() const { return filterText_; }

private:
    void SortRows();
    void Rebuild();
    void SyncSelectionFromView();
    bool Contains(const SPSListItem& item, int column, const std::string& text) const;
    void BuildStatusIndex();

    bool qc_;
    std::vector<std::unique_ptr<SPSListItem>> rows_;
    std::array<int, SPSListColumnCount> directions_{};
    int sortColumn_ = ColFile;
    int sortDirection_ = 1;
    std::string filterText_;
    bool rebuilding_ = false;
    // The rows of each file's name (trimmed) and line's QC name (Domain::SPS::QCLineName), in row
    // order; made again after any change of the rows.
    std::unordered_map<std::string, std::vector<std::size_t>> statusIndex_;
    bool statusIndexBuilt_ = false;
};

}  // namespace QC
