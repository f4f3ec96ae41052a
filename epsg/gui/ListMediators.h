/*
 * Puts the logic shared by combo boxes and list boxes into one abstract base and leaves to two
 * branches the steps that depend on the widget, such as reading the control's width or setting the
 * current row. The base holds the model pointer, the column options and the update state; the
 * branches hold the typed pointer to the control. The CRS classes at the ends of the branches add
 * no methods beyond constructors and destructors, so what sets them apart is decided while they
 * are built.
 */
#pragma once
// The mediators of every entity list of the geodetic windows: they lay out the columns of a
// column control, fill it from an access object of an EPSG database, keep the selected row across
// refills and answer the selected code and name. The window owns the control; the mediator only
// drives it.
#include <memory>
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"
#include "epsg/gui/ListMediatorRules.h"

// Forward declarations are enough here because the header only uses these types through pointers
// and references.
class QAbstractButton;
class QWidget;

namespace Domain::EPSG {
class EPSG_DAO;
class Entity;
class Filter;
}

namespace Gui {

class ColumnComboBox;
class ColumnListBox;
class EntityListModel;

class ListControlMediator {
public:
    virtual ~ListControlMediator();
    ListControlMediator(const ListControlMediator&) = delete;
    ListControlMediator& operator=(const ListControlMediator&) = delete;

    virtual void AddColumn(int width, int kind);
    virtual void SetColumnWidth(int column, int width);
    virtual void SetLookupColumn(int column) = 0;
    virtual void ClearItems();
    virtual int GetCount() const;
    virtual int GetItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void AddItem(const Domain::EPSG::EntitySummary& summary);
    virtual void DeleteItem(int index);
    // The unit editor of the parameter grid passes 0 for a row without a unit, so 0 has to stay a
    // legal argument.
    virtual void SelectCode(int code);
    virtual int GetSelectedCode() const;
    virtual int GetCode(int row) const;
    virtual std::string GetSelectedName() const;
    virtual std::string GetName(int row) const;

    void SetupColumns(MediatorLayout layout);
    void ResizeColumns();
    void Clear();
    // A caller without a database passes a null dao, as the unit editor of the parameter grid
    // does, so null must stay accepted.
    void FillAll(Domain::EPSG::EPSG_DAO* dao);
    void FillByKind(Domain::EPSG::EPSG_DAO* dao, int kind);
    void FillFiltered(Domain::EPSG::EPSG_DAO* dao, const Domain::EPSG::Filter& filter);
    void SetItems(const std::vector<Domain::EPSG::EntitySummary>& summaries);
    // Whether the selected row names another entity (code, or name ignoring case); false with no
    // selection. Detail forms tell changed reference fields with it.
    bool DiffersFrom(const Domain::EPSG::Entity* entity) const;
    bool DiffersFrom(int code, const std::string& name) const;
    bool DiffersFromCode(int code) const;
    std::vector<Domain::EPSG::EntitySummary> GetItems() const;
    const ColumnOptions& GetOptions() const { return options; }

protected:
    ListControlMediator(EntityListModel* model, bool integrity_images);
    virtual int GetControlWidth() const = 0;
    virtual int GetCodeTextWidth() const = 0;
    virtual void ApplyColumnWidth(int column, int width) = 0;
    std::string GetText(int row, int column) const;
    ColumnWidths FittedWidths() const;
    void BeginControlUpdate(QWidget* control);
    void EndControlUpdate(QWidget* control);

    // Handed in by the derived constructor, so the base can work on rows without naming the type
    // of control that shows them.
    EntityListModel* model;
    ColumnOptions options;
    bool integrity_images;
    std::vector<int> column_kinds;

private:
    // Kept per mediator and not per control: two mediators on one combo box do not share this
    // state, so an update must be ended through the object that began it.
    int update_depth = 0;
    bool signals_were_blocked = false;
};

// May live shorter than its combo box. The unit editor builds one on the stack for each callback,
// and the filled combo box stays in use after the mediator is gone.
class ColumnComboMediator : public ListControlMediator {
public:
    ColumnComboMediator(ColumnComboBox* combo, MediatorLayout layout);
    ~ColumnComboMediator() override;

    void SetLookupColumn(int column) override;
    int GetItemIndex() const override;
    void SetItemIndex(int index) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    ColumnComboBox* GetCombo() const { return combo; }

protected:
    // Lets a subclass choose integrity_images, which the public constructor does not offer.
    ColumnComboMediator(ColumnComboBox* combo, MediatorLayout layout, bool integrity_images);
    int GetControlWidth() const override;
    int GetCodeTextWidth() const override;
    void ApplyColumnWidth(int column, int width) override;

private:
    ColumnComboBox* combo;
};

class CRS_ColumnComboMediator : public ColumnComboMediator {
public:
    CRS_ColumnComboMediator(ColumnComboBox* combo, QAbstractButton* select_button);
    ~CRS_ColumnComboMediator() override;
};

// Derives from the general combo mediator and not from CRS_ColumnComboMediator, so a change made
// in that class does not reach this one.
class CRSIntegrity_ColumnComboMediator : public ColumnComboMediator {
public:
    CRSIntegrity_ColumnComboMediator(ColumnComboBox* combo, QAbstractButton* select_button);
    ~CRSIntegrity_ColumnComboMediator() override;
};

class ColumnListBoxMediator : public ListControlMediator {
public:
    ColumnListBoxMediator(ColumnListBox* list, MediatorLayout layout);
    ~ColumnListBoxMediator() override;

    void SetLookupColumn(int column) override;
    int GetItemIndex() const override;
    void SetItemIndex(int index) override;
    void BeginUpdate() override;
    void EndUpdate() override;

protected:
    int GetControlWidth() const override;
    int GetCodeTextWidth() const override;
    void ApplyColumnWidth(int column, int width) override;

private:
    ColumnListBox* list;
};

// Takes no layout argument, unlike its base, so the class itself settles which layout the list
// gets.
class CRS_ColumnListBoxMediator : public ColumnListBoxMediator {
public:
    explicit CRS_ColumnListBoxMediator(ColumnListBox* list);
};

}  // namespace Gui
