#pragma once
// The identity frame (code, integrity mark, name, deprecated flag) and the record-metadata frame
// of every detail window, and the small window that lists an entity's integrity messages.
#include <memory>
#include <string>

#include <QDialog>
#include <QWidget>

#include "epsg/EntityTypes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Domain::EPSG {
class Entity;
}

namespace Gui {

class YesNoSingleColumnComboMediator;

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

class TEntityIDFrame : public QWidget {
    Q_OBJECT
public:
    TEntityIDFrame(QWidget* host, bool editable, Domain::EPSG::Entity* entity);
    ~TEntityIDFrame() override;

    void ShowEntity(Domain::EPSG::Entity* entity, bool editable);
    bool IsModified() const;
    void StoreEntity();
    void HideDeprecated();
    void HideName();
    void UseLongName();
    void ShiftRight(int distance);

    QLabel* EPSGCode = nullptr;
    QLabel* IntegrityStatus = nullptr;
    QPushButton* ReportIntegrityErrors = nullptr;
    QLabel* NameLabel = nullptr;
    QLineEdit* Name = nullptr;
    QPlainTextEdit* LongName = nullptr;
    QLabel* DeprecatedLabel = nullptr;
    QComboBox* Deprecated = nullptr;

    void ReportIntegrityErrorsClick();
    void DeprecatedChange();

private:
    // The name as the shown field holds it: the one-line field is cut at its length.
    std::string ShownName() const;
    Domain::EPSG::Entity* entity = nullptr;
    bool editable = false;
    bool long_name = false;
    std::unique_ptr<YesNoSingleColumnComboMediator> deprecated_mediator;
};

class TEntityMetaFrame : public QWidget {
    Q_OBJECT
public:
    // Without an entity the frame collects the metadata of a record still to be made.
    TEntityMetaFrame(QWidget* host, bool editable, Domain::EPSG::Entity* entity);

    void ShowEntity(Domain::EPSG::Entity* entity, bool editable);
    void Clear();
    bool IsModified() const;
    void StoreMetaData(Domain::EPSG::EntityMetaData& meta) const;
    void StoreEntity();
    void HideChangeId();
    void ShiftRight(int distance);

    QToolButton* MetaDataDropDown = nullptr;
    QWidget* EntityMetaPanel = nullptr;
    QPlainTextEdit* Remarks = nullptr;
    QPlainTextEdit* InformationSource = nullptr;
    QLineEdit* DataSource = nullptr;
    QDateEdit* RevisionDate = nullptr;
    QLabel* ChangeIdLabel = nullptr;
    QLineEdit* ChangeId = nullptr;

private:
    Domain::EPSG::Entity* entity = nullptr;
    bool editable = false;
};

class TIntegrityCheckDetailsForm : public QDialog {
    Q_OBJECT
public:
    TIntegrityCheckDetailsForm(QWidget* owner, Domain::EPSG::Entity* entity);
    QPlainTextEdit* DetailsMemo = nullptr;
    QPushButton* ReloadButton = nullptr;
    QPushButton* CloseButton = nullptr;
    void ReloadButtonClick();

private:
    Domain::EPSG::Entity* entity;
};

// Day-based date-time <-> calendar date of a date control.
QDate ToQDate(double day_based);
double FromQDate(const QDate& date);

}  // namespace Gui
