#pragma once
// The modal dialog in which the user picks one CRS or one coordinate operation of a database:
// type filters, an optional extent filter, a text filter and the matching entities.
#include <memory>
#include <string>
#include <vector>

#include "epsg/gui/DBForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace Gui {

class ColumnListBox;
class ColumnListBoxMediator;
class EntitySearch;
class ListControlMediator;

class TEntitySearchDialog : public DBForm {
    Q_OBJECT
public:
    enum class SearchKind { CRS, CoordOp };
    TEntitySearchDialog(QWidget* owner, bool show_deprecated, Domain::EPSG::EPSG_DB* db, SearchKind search, int kind,
                        const std::string& title);
    ~TEntitySearchDialog() override;

    void SetCandidates(const std::vector<Domain::EPSG::EntitySummary>& candidates);
    void LoadEntity(int /*code*/) override {}
    void ShowEntity() override;
    // A change of one type leaves the dialog as it is; a whole-database change populates it again.
    void OnEntityTypeChanged(Domain::EPSG::EntityType /*type*/) override {}
    void OnDatabaseChanged() override { ShowEntity(); }

    void RefreshExtentList();
    void RefreshResults();
    void SelectionListClick();
    void FilterByExtentClick();
    void ClearExtentFilterButtonClick();
    void ClearEntityFilterButtonClick();
    void ShowSelectedDetails();
    void OkBtnClick();

    int GetSelectedCode() const { return selected_code; }
    const std::string& GetSelectedName() const { return selected_name; }
    EntitySearch& GetSearch() const { return *search; }
    ListControlMediator& GetResults() const;
    ListControlMediator& GetExtents() const;

    QLabel* SelectionHeaderLabel = nullptr;
    QListWidget* SelectionList = nullptr;
    QCheckBox* FilterByExtent = nullptr;
    QLabel* ExtentHeaderLabel = nullptr;
    QWidget* ExtentPanel = nullptr;
    QLineEdit* ExtentFilter = nullptr;
    QToolButton* ClearExtentFilterButton = nullptr;
    ColumnListBox* ExtentList = nullptr;
    QLabel* EntityHeaderLabel = nullptr;
    QLineEdit* EntityFilter = nullptr;
    QToolButton* ClearEntityFilterButton = nullptr;
    ColumnListBox* EntityList = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* DetailsBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Init(const std::string& title);
    std::unique_ptr<EntitySearch> search;
    std::unique_ptr<ColumnListBoxMediator> extent_mediator;
    std::unique_ptr<ColumnListBoxMediator> result_mediator;
    int selected_code = 0;
    std::string selected_name;
};

// Open the search dialog modally and return the chosen code; 0 when it was cancelled, closed
// without a choice or not shown. In tests the modal responder answers: Result 1 with Values {row}
// picks that result row (of the filter given by Values[1] when present), anything else cancels.
int SelectCRS(const std::string& title, int kind, Domain::EPSG::EPSG_DB* db, bool show_deprecated);
int SelectCoordOp(const std::string& title, int kind, Domain::EPSG::EPSG_DB* db, bool show_deprecated);
int SelectCoordOpFromList(const std::string& title, int kind, const std::vector<Domain::EPSG::EntitySummary>& list,
                          Domain::EPSG::EPSG_DB* db);
// A search button's choice applied to a list: a cancelled search (code 0) leaves the list as it was.
void ApplySearchChoice(ListControlMediator& list, int code);

}  // namespace Gui
