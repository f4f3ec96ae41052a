/*
 * One window class holds the controls and state of six tabs over databases that it observes but
 * does not own. Handlers reach a list through the mediator registered for its control, take the
 * selected code from it and pair that with a chosen database to name an entity. Changes in a
 * database come back as notices, which refill the lists, so the tabs stay in step with each other.
 * The constructor builds the tabs before it registers for notices and fills the lists last.
 * Closing tells one observer and then deletes the window from the event loop.
 */
#pragma once
// The CRS manager window over the reference, user and working databases: inspectors on each,
// copying and deleting entities between them, the Create CRS and Create Transformation wizards and
// the import of geodetic parameter (".geo") files, through the CRS manager.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "epsg/EntityOptions.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/DBRadioGroup.h"

class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace Domain::EPSG {
class CRSManager;
class EPSG_IntegrityChecker;
}

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class CRS_ColumnComboMediator;
class CRSManagerMediator;
class DBSelectionMediator;
class ListControlMediator;
class ParmGridMediator;
class SingleColumnComboMediator;
class TEntityMetaFrame;

// Told when the window closes. The protected, non-virtual destructor keeps anyone from deleting an
// observer through this interface; its lifetime is the business of whoever sets it.
class CRSManagerFormObserver {
public:
    virtual void OnManagerFormClosed() = 0;

protected:
    ~CRSManagerFormObserver() = default;
};

// Create it with new: the first close event calls deleteLater on it. Each of the three databases
// may be null, and those given must stay alive until the window is destroyed or OnDatabaseClosed
// has let go of them.
class TCRSManagerForm : public QWidget, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    // Without a manager the window makes and owns one of its own.
    TCRSManagerForm(QWidget* owner, Domain::EPSG::CRSManager* manager, Domain::EPSG::EPSG_DB* working,
                    Domain::EPSG::EPSG_DB* user, Domain::EPSG::EPSG_DB* reference);
    // Takes the window off the databases it still points to, and releases the shared images that
    // the constructor activated.
    ~TCRSManagerForm() override;

    // Holds one observer, and a second call replaces the first. The pointer is used in the close
    // event, so the observer must live until then; null means that nobody is told.
    void SetObserver(CRSManagerFormObserver* form_observer) { observer = form_observer; }
    void OnEntityTypeChanged(Domain::EPSG::EntityType type) override;
    void OnDatabaseChanged() override;
    // The notice does not say which database is closing, so the window gives up all three and
    // closes, even if the other two stay open.
    void OnDatabaseClosed() override;

    bool ShowDeprecated() const;
    // Touches controls of several tabs, so it may run only after all of them are built.
    void RefreshTabs();
    // Chosen once in the constructor and not changed by the radio buttons. It is null when no
    // database was given, and again after OnDatabaseClosed.
    Domain::EPSG::EPSG_DB* GetDefaultDB() const { return default_db; }
    // Valid for the whole life of a constructed window, since the constructor makes a manager when
    // it gets none.
    Domain::EPSG::CRSManager& GetManager() const { return *manager; }

    // --- View Databases ---
    void InspectRefDBButtonClick();
    void InspectUserDBButtonClick();
    void InspectWorkingDBButtonClick();
    std::string InspectorTitle(Domain::EPSG::EPSG_DB* db) const;

    // --- Copy Data ---
    void CopyFromRadioGroupClick();
    void CopyToRadioGroupClick();
    void RefreshCopyTab();
    void RefreshCopyEntityList();
    void RefreshCopyTransformations();
    void CopySelectEntityButtonClick();
    void CopySelectTransformationButtonClick();
    void CopyEntityButtonClick();
    void CopyTransformationButtonClick();
    // The code in the target, 0 when the copy failed (then nothing of it stays).
    int CopyEntity(Domain::EPSG::EntityType type, int code, const std::string& name);
    Domain::EPSG::EPSG_DB* GetCopySourceDB() const;
    Domain::EPSG::EPSG_DB* GetCopyTargetDB() const;
    int GetCopyType() const;

    // --- Delete Data ---
    void RefreshDeleteTab();
    void RefreshDeleteEntityList();
    void DeleteEntitySearchButtonClick();
    bool DeleteEntityButtonClick();
    Domain::EPSG::EPSG_DB* GetDeleteDB() const;
    int GetDeleteType() const;

    // --- Create CRS ---
    void ResetCRSWizard();
    void RefreshCRSWizard();
    void ShowCRSWizardPage();
    void UpdateNewProjectionControls();
    int GetCRSType() const;
    int GetCRSKindIndex() const;
    Domain::EPSG::EPSG_DB* GetCRSCreationDB() const;
    Domain::EPSG::CRSOptions CollectCRSOptions() const;
    bool FinishCRSWizard();
    void CRSWizardNextButtonClick();
    void CRSWizardBackButtonClick();
    void CRSWizardCancelButtonClick();
    void CRSProjectionMethodChange();
    int GetCRSWizardPage() const { return crs_wizard_page; }
    // The labels of the current page's mandatory fields that are empty.
    std::vector<std::string> MissingCRSWizardFields() const;

    // --- Create Transformation ---
    void ResetTransformationWizard();
    void RefreshTransformationWizard();
    void ShowTransformationWizardPage();
    Domain::EPSG::EPSG_DB* GetTransformationCreationDB() const;
    Domain::EPSG::TransformationOptions CollectTransformationOptions() const;
    bool FinishTransformationWizard();
    void TransformationAddStepBtnClick();
    void TransformationDeleteStepBtnClick();
    void TransformationWizardNextButtonClick();
    void TransformationWizardBackButtonClick();
    void TransformationWizardCancelButtonClick();
    void TransformationMethodChange();
    int GetTransformationWizardPage() const { return transformation_wizard_page; }

    // --- Import Geo File ---
    void UpdateImportGeoImage();
    void ImportGeoOpenFileButtonClick();
    // True when the file was imported. The button ignores the result, as the outcome has already
    // been shown in a message; it serves callers in code.
    bool ImportGeoImportButtonClick();
    // Reads the file and fills the four name edits (empty after a failed read).
    bool ProposeGeoNames(const std::string& path);

    // Controls (named as in the window's design).
    QTabWidget* PageControl = nullptr;
    // The state is read through ShowDeprecated at the moment a list is filled, so a change shows
    // only after the next refill.
    QCheckBox* ShowDeprecatedOption = nullptr;
    QPushButton* CloseButton = nullptr;
    QToolButton* InspectRefDBButton = nullptr;
    QToolButton* InspectUserDBButton = nullptr;
    QToolButton* InspectWorkingDBButton = nullptr;

    // Selection recognises a group by its QButtonGroup pointer, so a copy of a DBRadioGroup leads
    // to the same mediator as the original.
    DBRadioGroup CopyFromRadioGroup, CopyToRadioGroup, DeleteFromRadioGroup;
    QLabel* CopyFromImage = nullptr;
    QLabel* CopyToImage = nullptr;
    QLabel* CopyArrowImage = nullptr;
    QComboBox* CopyEntityTypeList = nullptr;
    ColumnComboBox* CopyEntityList = nullptr;
    QToolButton* CopySelectEntityButton = nullptr;
    QPushButton* CopyDisplayEntityButton = nullptr;
    QPushButton* CopyEntityButton = nullptr;
    QLabel* CopyTransformationsLabel = nullptr;
    ColumnComboBox* CopyTransformations = nullptr;
    QToolButton* CopySelectTransformationButton = nullptr;
    QPushButton* CopyDisplayTransformationsButton = nullptr;
    QPushButton* CopyTransformationButton = nullptr;
    QLabel* DeleteFromImage = nullptr;
    QComboBox* DeleteEntityTypeList = nullptr;
    ColumnComboBox* DeleteEntityList = nullptr;
    QToolButton* DeleteEntitySearchButton = nullptr;
    QPushButton* DeleteDisplayEntityButton = nullptr;
    QPushButton* DeleteEntityButton = nullptr;

    // Create CRS.
    DBRadioGroup CRSCreationDBSelection;
    QLabel* CRSCreationDBSelectionImage = nullptr;
    QLabel* CRSWizardLabel = nullptr;
    QPushButton* CRSWizardBackButton = nullptr;
    QPushButton* CRSWizardNextButton = nullptr;
    QPushButton* CRSWizardCancelButton = nullptr;
    QStackedWidget* CRSWizardPages = nullptr;
    QWidget* CRSWizardCRSDetailsPanel = nullptr;
    QWidget* CRSWizardProjectionDetailsPanel = nullptr;
    QWidget* CRSWizardProjectionInfoPanel = nullptr;
    QWidget* CRSWizardCRSInfoPanel = nullptr;
    QLineEdit* CRSName = nullptr;
    QComboBox* CRSType = nullptr;
    QWidget* CompoundCRSOptionsPanel = nullptr;
    QWidget* GeographicCRSOptionsPanel = nullptr;
    QWidget* ProjectedCRSOptionsPanel = nullptr;
    QWidget* VerticalCRSOptionsPanel = nullptr;
    QWidget* EngineeringCRSOptionsPanel = nullptr;
    ColumnComboBox *HCompoundCRS = nullptr, *VCompoundCRS = nullptr, *GeodeticDatum = nullptr,
                   *GeographicCS = nullptr, *BaseGeographicCRS = nullptr, *Projection = nullptr,
                   *ProjectedCS = nullptr, *VerticalDatum = nullptr, *VerticalCS = nullptr,
                   *EngineeringDatum = nullptr, *EngineeringCS = nullptr, *CRSExtent = nullptr,
                   *CRSProjectionExtent = nullptr, *CRSProjectionMethod = nullptr;
    QToolButton *SelectHCompoundCRSButton = nullptr, *SelectVCompoundCRSButton = nullptr,
                *SelectBaseGeographicCRSButton = nullptr, *SelectProjectionButton = nullptr;
    QPushButton* DisplayProjectionButton = nullptr;
    DBRadioGroup HCompoundCRSDB, VCompoundCRSDB, GeodeticDatumDB, BaseGeographicCRSDB, ProjectionDB, VerticalDatumDB,
        EngineeringDatumDB, CRSExtentDB, CRSProjectionExtentDB;
    // Where the coordinate systems and the method come from: a target without them (a new user
    // database) gets the chosen ones copied in with the CRS.
    DBRadioGroup GeographicCSDB, ProjectedCSDB, VerticalCSDB, EngineeringCSDB, CRSProjectionMethodDB;
    QCheckBox* NewProjection = nullptr;
    QLineEdit* CRSProjectionName = nullptr;
    QTableWidget* CRSProjectionMethodParameters = nullptr;
    QPlainTextEdit* CRSProjectionScope = nullptr;
    QPlainTextEdit* CRSScope = nullptr;

    // Create Transformation.
    DBRadioGroup TransformationCreationDBSelection;
    QLabel* TransformationCreationDBSelectionImage = nullptr;
    QLabel* TransformationWizardLabel = nullptr;
    QRadioButton* TransformationTypeTrans = nullptr;
    QRadioButton* TransformationTypeConcat = nullptr;
    QPushButton* TransformationWizardBackButton = nullptr;
    QPushButton* TransformationWizardNextButton = nullptr;
    QPushButton* TransformationWizardCancelButton = nullptr;
    QStackedWidget* TransformationWizardPages = nullptr;
    QWidget* TransformationWizardDetailsPanel = nullptr;
    QWidget* TransformationWizardInfoPanel = nullptr;
    QLineEdit* TransformationName = nullptr;
    ColumnComboBox *TransformationSourceCRS = nullptr, *TransformationTargetCRS = nullptr,
                   *TransformationStep = nullptr, *TransformationMethod = nullptr, *TransformationExtent = nullptr;
    QToolButton *TransformationSelectSourceCRSButton = nullptr, *TransformationSelectTargetCRSButton = nullptr;
    QWidget* TransformationStepPanel = nullptr;
    QPushButton *TransformationAddStepBtn = nullptr, *TransformationDeleteStepBtn = nullptr;
    QTableWidget* TransformationMethodParameters = nullptr;
    DBRadioGroup TransformationExtentDB;
    QPlainTextEdit* TransformationScope = nullptr;

    // Import Geo File.
    DBRadioGroup ImportGeoDB;
    QLabel* ImportGeoDBImage = nullptr;
    // Read when Import is clicked, so a path typed by hand counts as much as one chosen in the
    // dialog. Typing does not propose names; choosing a file does.
    QLineEdit* ImportGeoPath = nullptr;
    QPushButton* ImportGeoOpenFileButton = nullptr;
    // Handed to the import as they stand at the click. Choosing another file overwrites all four,
    // including names the user has typed.
    QLineEdit *ImportGeoGeographicCRS = nullptr, *ImportGeoProjectedCRS = nullptr,
              *ImportGeoTransformation = nullptr, *ImportGeoEllipsoid = nullptr;
    QPushButton* ImportGeoImportButton = nullptr;

    // These three are shorthands for GetMediator on a fixed control and throw as it does when that
    // control has no mediator.
    ListControlMediator& GetCopyEntityMediator() const;
    ListControlMediator& GetCopyTransformationsMediator() const;
    ListControlMediator& GetDeleteEntityMediator() const;
    // The reference stays good while further lists are registered, because the vector holds
    // pointers and the mediators themselves do not move. It ends when the destructor clears the
    // vector.
    ListControlMediator& GetMediator(ColumnComboBox* combo) const;
    // Like the getter below, this dereferences without a test, so it may be called only once the
    // grid's mediator has been made.
    ParmGridMediator& GetCRSParmGrid() const { return *crs_parm_grid; }
    ParmGridMediator& GetTransformationParmGrid() const { return *transformation_parm_grid; }
    TEntityMetaFrame* GetCRSMetaFrame() const { return crs_meta_frame; }

protected:
    // Accepts the event without asking, so a close cannot be refused by this window.
    void closeEvent(QCloseEvent* event) override;

private:
    // The six builders each return a page that the constructor hands to the tab control, which
    // becomes its owner. They run in the constructor, before the window takes notices, and none
    // may count on a control of a tab built after its own.
    QWidget* InitViewDatabasesTab();
    QWidget* InitCopyTab();
    QWidget* InitDeleteTab();
    QWidget* InitCreateCRSTab();
    QWidget* InitCreateTransformationTab();
    QWidget* InitImportGeoFileTab();
    // The three unlabelled items of a component's database choice (reference, user, working).
    DBRadioGroup MakeComponentDBGroup(QWidget* parent);
    // Throws std::logic_error for a group without a mediator. The import tab does not come through
    // here: it reads the index of its group directly.
    DBSelectionMediator& Selection(const DBRadioGroup& group) const;
    ColumnComboBox* MakeCombo(QWidget* parent, bool crs_layout, QToolButton* select_button);
    void FillEntityList(ListControlMediator& mediator, Domain::EPSG::EPSG_DB* db, Domain::EPSG::EntityType type,
                        int kind);
    // Takes the database from the group's current choice; the variant below is for callers that
    // already know the database.
    Domain::EPSG::EntitySource GetEntitySource(ColumnComboBox* combo, const DBRadioGroup& group) const;
    Domain::EPSG::EntitySource GetEntitySourceInDB(ColumnComboBox* combo, Domain::EPSG::EPSG_DB* db) const;
    void ShowEntityDetails(ColumnComboBox* combo, Domain::EPSG::EntityType type, Domain::EPSG::EPSG_DB* db);
    // image is a position in the picture list, counted from 0; large picks the 96 list instead of
    // the 48 one.
    void SetDBImage(QLabel* label, int image, bool large);
    void ShowInspector(Domain::EPSG::EPSG_DB* db);
    // One update batch of the target around the change: its notices arrive once at the end, and a
    // change that fails (false or an exception, whose text lands in cause) is rolled back whole.
    static bool RunInBatch(Domain::EPSG::EPSG_DB& target, const std::function<bool()>& change, std::string& cause);
    // The grid shows the method's rows afresh only when the method changed: typed values stay.
    void ShowCRSMethodGrid(bool force);
    void ShowTransformationMethodGrid(bool force);

    // OnDatabaseClosed sets these three and default_db to null together, while the window itself
    // lives on until the event loop deletes it. Code that can run in between has to test them.
    Domain::EPSG::EPSG_DB* reference;
    Domain::EPSG::EPSG_DB* user;
    Domain::EPSG::EPSG_DB* working;
    Domain::EPSG::EPSG_DB* default_db;
    // Points either to the manager passed in, which must outlive the window, or to own_manager.
    Domain::EPSG::CRSManager* manager;
    // Empty when a manager was passed in, so the destructor never deletes a manager that belongs
    // to someone else.
    std::unique_ptr<Domain::EPSG::CRSManager> own_manager;
    // Each checker pairs the reference with one other database. The constructor runs both once,
    // before the tabs are built.
    std::unique_ptr<Domain::EPSG::EPSG_IntegrityChecker> user_checker;
    std::unique_ptr<Domain::EPSG::EPSG_IntegrityChecker> working_checker;
    CRSManagerFormObserver* observer = nullptr;
    // While this is true, notices leave the copy list alone, although the delete list and the
    // wizards are still refilled. Without it, each notice during a copy could rebuild the very
    // list the copy was started from.
    bool CopyInProgress = false;
    // Set by the first close event. The window outlives that event for a while, and a further
    // close in that time must neither tell the observer again nor schedule another deletion.
    bool closed = false;
    int crs_wizard_page = 0;
    int transformation_wizard_page = 0;
    // Both grid methods start at -1, which differs from the 0 that stands for an empty selection.
    int crs_grid_method = -1;
    int transformation_grid_method = -1;

    std::unique_ptr<SingleColumnComboMediator> copy_type_mediator, delete_type_mediator, crs_type_mediator;
    // Searched from the front by control address. The controls belong to Qt through their parents;
    // only the mediators are owned here, and the destructor clears them while the controls still
    // exist.
    std::vector<std::pair<ColumnComboBox*, std::unique_ptr<ListControlMediator>>> combo_mediators;
    // Keyed by the button group inside a DBRadioGroup, in the same manner as the lists above.
    std::vector<std::pair<QButtonGroup*, std::unique_ptr<DBSelectionMediator>>> db_mediators;
    std::unique_ptr<ParmGridMediator> crs_parm_grid, transformation_parm_grid;
    TEntityMetaFrame* crs_meta_frame = nullptr;
    TEntityMetaFrame* projection_meta_frame = nullptr;
    TEntityMetaFrame* transformation_meta_frame = nullptr;
};

// Makes the mediator open this window (the mediator's CRS manager service hands its manager), and
// lets every geodetic window refuse to delete an entity that the manager finds still used.
void InstallCRSManagerWindow(CRSManagerMediator& mediator);

}  // namespace Gui
