#pragma once
// The image lists of the geodetic windows, held by one shared instance while anybody uses them,
// and the two small mediators about the three databases: the legend of their icons and the choice
// of one of them in a radio group.
#include <QIcon>
#include <QPixmap>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QWidget;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

enum class EPSGImageList { Buttons24, DB96, Entity16, DB16, IntegrityStatus16, DB48 };

// Never shown: holds the pictures. Each user activates once in its constructor and releases as
// often in its destructor; the last release frees the instance.
class TEPSG_ImagesForm {
public:
    static void ActivateImages();
    static void ReleaseImages();
    // Null while nobody has activated the images.
    static TEPSG_ImagesForm* Instance();
    static int ActivationCount();
    // The button shows image index of the 24-pixel button list, centred; the images must be active.
    static void SetButtonImage(QAbstractButton* button, int index);

    const std::vector<QPixmap>& GetList(EPSGImageList list) const;
    QIcon GetIcon(EPSGImageList list, int index) const;

private:
    TEPSG_ImagesForm();
    std::vector<QPixmap> lists[6];
};

// The legend of the database icons on a panel: "EPSG DB", "User DB", "Working DB".
class DBImageMediator {
public:
    explicit DBImageMediator(QWidget* panel);
    ~DBImageMediator();
    DBImageMediator(const DBImageMediator&) = delete;
    DBImageMediator& operator=(const DBImageMediator&) = delete;
    QLabel* GetImage(int index) const { return images[index]; }

private:
    static void AddImage(QLabel* image, QWidget* panel, int left, const char* hint, int index);
    QLabel* images[3] = {};
};

// Radio items 0, 1, 2 for the reference, user and working databases; an item without a database
// is disabled, and the last database present is chosen at the start.
class DBSelectionMediator {
public:
    DBSelectionMediator(QButtonGroup* group, Domain::EPSG::EPSG_DB* db0, Domain::EPSG::EPSG_DB* db1,
                        Domain::EPSG::EPSG_DB* db2);
    // Null for no selection.
    Domain::EPSG::EPSG_DB* GetSelectedDB() const;
    int GetSelectedIndex() const;
    // The first item whose database has that kind; the selection stays when none has it.
    void SelectKind(int kind);

private:
    QButtonGroup* group;
    Domain::EPSG::EPSG_DB* databases[3];
};

}  // namespace Gui
