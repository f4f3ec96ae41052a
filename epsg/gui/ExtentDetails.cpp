/*
 * Shows one extent, or one area of the older database model, read only and with its bounds boxed
 * on a world map. LoadEntity sets either extent or area and ShowEntity copies it into the fields;
 * the map is then drawn from the text of the four bound fields, not from the entity. That lets
 * NadconGridListChange show a shift grid on the same map by overwriting those fields. The map is
 * painted once by WorldMap and copied for each drawing, while the box is projected separately
 * through a Projection, so the two have to agree.
 */
#include "epsg/gui/ExtentDetails.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/StringUtils.h"
#include "epsg/EPSGPaths.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ExtentDrawing.h"
#include "epsg/projections/NadconGrid.h"
#include "epsg/projections/Projection.h"
#include "epsg/projections/ProjectionDefinition.h"
#include "gui/MessageBoxes.h"

// The outlines are a resource of this static library: naming it keeps it in the program.
static void InitWorldMapResource() { Q_INIT_RESOURCE(worldmap); }

namespace Gui {

using namespace Domain::EPSG;

namespace {

// WorldMap takes its scale from the width and puts the equator and Greenwich at half of these
// sizes; the window's height follows the map's too.
constexpr int kMapWidth = 600;
constexpr int kMapHeight = 480;

// World Mercator (EPSG 3395: Mercator variant A on WGS 84, no false origin), the projection of the
// map picture, built here: a working database need not hold it, and the box must match the picture
// whatever the database says.
std::unique_ptr<Projection> WorldMercator(std::string& reason) {
    // A null result leaves its cause in reason, which DrawExtentOnMap writes on the map. The
    // ellipsoid has to be the one in MercatorNorthing: an inverse flattening of 298.257223563
    // gives the e of about 0.081819 used there.
    ProjectionDefinition d;
    d.crsCode = 3395;
    d.crsName = "WGS 84 / World Mercator";
    d.methodCode = 9804;
    d.methodName = "Mercator (variant A)";
    d.semiMajorAxis = 6378137.0;
    d.inverseFlattening = 298.257223563;
    d.parameters = {{8801, 0.0}, {8802, 0.0}, {8805, 1.0}, {8806, 0.0}, {8807, 0.0}};
    d.axisUnitToMetres = 1.0;
    return CreateProjection(&d, reason);
}

// The map picture shown whole, centred and in proportion, whatever room the window gives it. The
// boxes are drawn again on the scaled picture, so that a shrunk outline stays a clear red line.
class ProportionalPicture : public QLabel {
public:
    explicit ProportionalPicture(QWidget* parent) : QLabel(parent) {
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
        // The picture does not ask for its own size: the map takes the room left beside the fields.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setMinimumSize(200, 160);
    }
    // The full-size image is kept, so that each resize scales from the original and not from an
    // already scaled copy.
    void SetPicture(const QImage& image, const std::vector<PixelRect>& boxes) {
        image_ = image;
        boxes_ = boxes;
        Rescale();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Rescale();
    }

private:
    void Rescale() {
        if (image_.isNull()) return;
        QImage shown = image_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The boxes are already part of the image, but scaling down blurs their thin lines, so
        // they are traced again with their corners multiplied by f. With 300 of 600 pixels shown,
        // f is 0.5 and a left edge at 100 moves to 50. At full size or larger nothing is traced.
        // The painter ends with this block, before shown becomes a pixmap.
        if (shown.width() < image_.width() && !boxes_.empty()) {
            const double f = static_cast<double>(shown.width()) / image_.width();
            QPainter painter(&shown);
            painter.setPen(QPen(Qt::red, 1));
            painter.setBrush(Qt::NoBrush);
            for (const PixelRect& box : boxes_)
                painter.drawRect(QRectF(QPointF(box.left * f, box.top * f), QPointF(box.right * f, box.bottom * f)));
        }
        setPixmap(QPixmap::fromImage(shown));
    }
    QImage image_;
    std::vector<PixelRect> boxes_;
};

// Fields and map side by side where there is room for both, else the map below the fields: the
// window's own size has room, the geodetic page of Setup is narrower.
class FieldsAndMapSplitter : public QSplitter {
public:
    FieldsAndMapSplitter(QWidget* parent, int fieldsWidth) : QSplitter(parent), fieldsWidth_(fieldsWidth) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        // With the 500 passed by the form, the panes stand side by side from a width of 860; at
        // 859 the map goes below. The orientation is set before the base class handles the event,
        // so that the panes are laid out in the new direction.
        const Qt::Orientation wanted = event->size().width() >= fieldsWidth_ + 360 ? Qt::Horizontal : Qt::Vertical;
        if (wanted != orientation())
            setOrientation(wanted);
        QSplitter::resizeEvent(event);
    }

private:
    int fieldsWidth_;
};

// The northing of World Mercator (WGS 84 ellipsoid) at a latitude in degrees.
double MercatorNorthing(double latitude) {
    // The result is 0 at the equator and grows steeply towards the poles, which is why WorldMap
    // sends each latitude through ClampLatitude first. The power term adapts the formula for a
    // sphere to the ellipsoid.
    constexpr double a = 6378137.0;
    constexpr double e = 0.0818191908426215;
    const double phi = latitude * M_PI / 180.0;
    const double s = e * std::sin(phi);
    return a * std::log(std::tan(M_PI / 4 + phi / 2) * std::pow((1 - s) / (1 + s), e / 2));
}

// The world map under the outlines: sea, the countries of the Natural Earth 1:110 m outlines built
// into the program, and a graticule every 30 degrees (80 degrees at the top and bottom, where the
// Mercator picture stops), the equator and Greenwich marked.
const QImage& WorldMap() {
    // Painted on first use and kept while the program runs; whoever wants to draw on it needs a
    // copy.
    static const QImage map = [] {
        QImage image(kMapWidth, kMapHeight, QImage::Format_RGB32);
        image.fill(QColor(214, 230, 245));
        QPainter painter(&image);
        // Whole-number division makes this 66666 metres per pixel, and both axes use it so that
        // shapes keep their proportions. 30 degrees of longitude are about 3339585 metres or 50.1
        // pixels, so that meridian lands in column 350. The boxes of GetExtentRectangles fit the
        // land only while they follow the same scale.
        const double metres_per_pixel = static_cast<double>(40000000 / kMapWidth);
        auto y_of = [&](double latitude) {
            return kMapHeight / 2.0 - MercatorNorthing(ClampLatitude(latitude)) / metres_per_pixel;
        };
        auto x_of = [&](double longitude) {
            return kMapWidth / 2.0 + 6378137.0 * longitude * M_PI / 180.0 / metres_per_pixel;
        };
        auto row = [&](double latitude) { return static_cast<int>(y_of(latitude)); };
        auto column = [&](double longitude) { return static_cast<int>(x_of(longitude)); };
        ::InitWorldMapResource();
        QFile outlines(QStringLiteral(":/epsg/naturalearth_lowres.shp"));
        // If the resource cannot be opened, the map still gets its sea and graticule, without the
        // countries.
        if (outlines.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = outlines.readAll();
            QPainterPath land;
            // All rings go into one path, where a point is land when an odd number of rings
            // enclose it. A hole in a country lies inside two rings and keeps the sea colour; a
            // country filling that hole makes three and is land again.
            land.setFillRule(Qt::OddEvenFill);
            for (const Ring& ring : ReadPolygonRings(std::string_view(bytes.constData(), bytes.size()))) {
                QPolygonF polygon;
                polygon.reserve(static_cast<qsizetype>(ring.size()));
                for (const auto& [longitude, latitude] : ring) polygon << QPointF(x_of(longitude), y_of(latitude));
                land.addPolygon(polygon);
                land.closeSubpath();
            }
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(150, 140, 110), 0.8));
            painter.setBrush(QColor(238, 232, 212));
            painter.drawPath(land);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setBrush(Qt::NoBrush);
        }
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        for (int latitude : {-80, -60, -30, 0, 30, 60, 80}) {
            painter.setPen(QPen(latitude == 0 ? QColor(90, 110, 140) : QColor(160, 180, 205), 1));
            painter.drawLine(0, row(latitude), kMapWidth, row(latitude));
            painter.setPen(QColor(90, 110, 140));
            painter.drawText(3, row(latitude) - 2, QString::number(latitude) + QChar(0xB0));
        }
        for (int longitude = -180; longitude <= 180; longitude += 30) {
            painter.setPen(QPen(longitude == 0 ? QColor(90, 110, 140) : QColor(160, 180, 205), 1));
            painter.drawLine(column(longitude), 0, column(longitude), kMapHeight);
            // The two edge meridians stay without a number; at 180 degrees it would start at
            // column 602, outside the 600 pixels of the picture.
            if (longitude > -180 && longitude < 180) {
                painter.setPen(QColor(90, 110, 140));
                painter.drawText(column(longitude) + 2, kMapHeight - 4, QString::number(longitude) + QChar(0xB0));
            }
        }
        return image;
    }();
    return map;
}

// The latitude (".las") and longitude (".los") shift files of the folder, by name; the grids' names are
// matched as a user would type them, in any case.
std::vector<std::string> NadconGridFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed in, a folder that is missing or cannot be opened gives an empty
    // loop instead of an exception.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than the ending, so a file called just ".las" is left out, while
        // "GRID.LAS" matches after lower-casing. The test below does not compare the third
        // character.
        const std::string ending = name.size() > 4 ? Utils::LowerAscii(name.substr(name.size() - 4)) : std::string();
        if (ending.size() == 4 && ending[0] == '.' && ending[1] == 'l' && ending[3] == 's' && entry.is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QLineEdit* BoundEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(40);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(110);
    return edit;
}

}  // namespace

TExtentDetailsForm::TExtentDetailsForm(QWidget* owner, EPSG_DB* db, int left, int top, int code)
    : DBForm(owner, db) {
    setWindowTitle("Extent Details");
    // The common layout with the map beside the fields; the whole main panel is the edit panel, so
    // an embedded window brings its map along.
    BuildLayout(false, true);
    MainPanel = new QWidget(this);
    auto* main_layout = new QHBoxLayout(MainPanel);
    main_layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new FieldsAndMapSplitter(MainPanel, 500);
    main_layout->addWidget(splitter);
    // replaceWidget returns the layout item of the old widget, which the caller then owns.
    // Deleting it does not delete EditPanel, which moves into the splitter next.
    delete layout()->replaceWidget(EditPanel, MainPanel);
    EditPanel->setParent(splitter);
    EditPanel->setMinimumWidth(500);
    splitter->addWidget(EditPanel);
    Map = new ProportionalPicture(splitter);
    splitter->addWidget(Map);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    SetEditPanel(MainPanel);

    auto* grid = new QGridLayout(Body);
    DescriptionLabel = new QLabel("Description:", Body);
    // Unlimited, as the column: an extent's description is often a long sentence.
    Description = new QLineEdit(Body);
    ISO_A2 = new QLineEdit(Body);
    ISO_A3 = new QLineEdit(Body);
    ISO_N = new QLineEdit(Body);
    auto* iso = new QHBoxLayout;
    for (QLineEdit* edit : {ISO_A2, ISO_A3, ISO_N}) {
        edit->setMaxLength(80);
        iso->addWidget(edit);
    }
    auto* bounds = new QGroupBox(Body);
    auto* compass = new QGridLayout(bounds);
    BoundN = BoundEdit(bounds);
    BoundW = BoundEdit(bounds);
    BoundE = BoundEdit(bounds);
    BoundS = BoundEdit(bounds);
    compass->addWidget(new QLabel("N:", bounds), 0, 1, Qt::AlignRight);
    compass->addWidget(BoundN, 0, 2);
    compass->addWidget(new QLabel("W:", bounds), 1, 0, Qt::AlignRight);
    compass->addWidget(BoundW, 1, 1, 1, 2, Qt::AlignLeft);
    compass->addWidget(new QLabel("E:", bounds), 1, 3, Qt::AlignRight);
    compass->addWidget(BoundE, 1, 4);
    compass->addWidget(new QLabel("S:", bounds), 2, 1, Qt::AlignRight);
    compass->addWidget(BoundS, 2, 2);
    grid->addWidget(DescriptionLabel, 0, 0);
    grid->addWidget(Description, 0, 1);
    grid->addWidget(new QLabel("ISO:", Body), 1, 0);
    grid->addLayout(iso, 1, 1);
    BoundsLabel = new QLabel("Bounds (WGS 84):", Body);
    grid->addWidget(BoundsLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(bounds, 2, 1);
    NadconGridLabel = new QLabel("NADCON grid:", Body);
    NadconGridList = new QComboBox(Body);
    NadconGridCounts = new QLabel(Body);
    grid->addWidget(NadconGridLabel, 3, 0);
    grid->addWidget(NadconGridList, 3, 1);
    grid->addWidget(NadconGridCounts, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    // activated reports a choice by the user, not a call of setCurrentIndex. NadconGridListChange
    // calls ShowEntity, which sets the index to 0, so a signal for every change of index would
    // lead back into this handler.
    connect(NadconGridList, &QComboBox::activated, this, [this](int index) { NadconGridListChange(index); });
    resize(1138, kMapHeight + 120);
    SetPlacement(top, left);
    // The list needs its first entry before ShowEntity selects index 0.
    FillNadconGridList();
    // When the code yields no entity, the window stays built but empty, without frames, navigation
    // or a map.
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames();
    // The pointer that LoadEntity filled shows which model the database has, and so which DAO the
    // previous and next buttons work on.
    if (extent)
        UpdateNavigationButtons(db->GetDAO(EntityType::Extent), GetCode(), PreviousBtn, NextBtn);
    else
        UpdateNavigationButtons(db->GetDAO(EntityType::Area), GetCode(), PreviousBtn, NextBtn);
    ShowEntity();
}

TExtentDetailsForm::~TExtentDetailsForm() = default;

// Both pointers are cleared first, so that at most one is set; ShowEntity and the constructor tell
// the models apart by that. Without a database SetEntity receives a null area.
void TExtentDetailsForm::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    // The database's model decides, not the kind the window was opened for.
    extent.reset();
    area.reset();
    if (db && db->IsV10Model()) {
        extent = db->GetExtentDAO()->Get(code);
        SetEntity(extent);
    } else {
        area = db ? db->GetAreaDAO()->Get(code) : nullptr;
        SetEntity(area);
    }
}

void TExtentDetailsForm::ShowEntity() {
    double north = 0, south = 0, east = 0, west = 0;
    std::string caption;
    if (extent) {
        caption = "Extent: " + extent->GetName();
        DescriptionLabel->setText("Description:");
        Description->setText(ToQString(extent->extent_description));
        ISO_A2->setText(ToQString(extent->iso_a2_code));
        ISO_A3->setText(ToQString(extent->iso_a3_code));
        ISO_N->setText(ToQString(extent->iso_n_code));
        north = extent->bbox_north_bound_lat;
        south = extent->bbox_south_bound_lat;
        east = extent->bbox_east_bound_lon;
        west = extent->bbox_west_bound_lon;
    } else if (area) {
        caption = "Area: " + area->GetName();
        DescriptionLabel->setText("Area Of Use:");
        Description->setText(ToQString(area->area_of_use));
        ISO_A2->setText(ToQString(area->iso_a2_code));
        ISO_A3->setText(ToQString(area->iso_a3_code));
        ISO_N->setText(ToQString(area->iso_n_code));
        north = area->area_north_bound_lat;
        south = area->area_south_bound_lat;
        east = area->area_east_bound_lon;
        west = area->area_west_bound_lon;
    } else {
        return;
    }
    // This is also the way back from a grid to the extent's own bounds, so the list, the counts
    // and the label are reset along with the numbers.
    NadconGridList->setCurrentIndex(0);
    NadconGridCounts->clear();
    BoundsLabel->setText("Bounds (WGS 84):");
    BoundN->setText(ToQString(FloatToText(north)));
    BoundS->setText(ToQString(FloatToText(south)));
    BoundE->setText(ToQString(FloatToText(east)));
    BoundW->setText(ToQString(FloatToText(west)));
    // setText leaves the cursor at the end, which would show only the tail of a long description.
    Description->setCursorPosition(0);
    ShowCommon(ToQString(caption), {}, {});
    for (QLineEdit* edit : {Description, ISO_A2, ISO_A3, ISO_N, BoundN, BoundS, BoundE, BoundW})
        edit->setReadOnly(true);
    DrawExtentOnMap();
}

void TExtentDetailsForm::FillNadconGridList() {
    EPSG_DB* db = GetDatabase();
    const std::vector<std::string> names =
        db ? NadconGridFiles(GetNadconFolder(db->GetDatabasesFolder())) : std::vector<std::string>();
    NadconGridList->clear();
    // Index 0 stands for the extent itself, and NadconGridListChange relies on that. The grid
    // names follow unchanged, because the item text is used later to build the file's path.
    NadconGridList->addItem(QStringLiteral("(the extent's own bounds)"));
    for (const std::string& name : names) NadconGridList->addItem(ToQString(name));
    NadconGridLabel->setVisible(!names.empty());
    NadconGridList->setVisible(!names.empty());
    NadconGridCounts->setVisible(!names.empty());
}

void TExtentDetailsForm::NadconGridListChange(int index) {
    NadconGridCounts->clear();
    EPSG_DB* db = GetDatabase();
    if (index <= 0 || !db) {
        ShowEntity();
        return;
    }
    const std::string path = GetNadconGridPath(db->GetDatabasesFolder(), FromQString(NadconGridList->itemText(index)));
    std::error_code error;
    // A missing file is told apart from an unusable header, so that the message fits the trouble.
    // The error code keeps exists from throwing, and a check that fails counts as missing.
    if (!std::filesystem::exists(path, error)) {
        ShowErrorMessage("Unable to find Nadcon file:\n\n    " + path, MB_OK);
        return;
    }
    NadconGridHeader header;
    ReadNadconGridHeader(header, path);
    if (!header.valid) {
        ShowErrorMessage("Unable to read Nadcon file:\n\n    " + path +
                             "\n\nIts 96-byte header is missing or describes no grid.",
                         MB_OK);
        return;
    }
    // From here on the fields describe the grid and not the entity, until ShowEntity runs again.
    // All four are written before DrawExtentOnMap reads them back.
    BoundN->setText(ToQString(FloatToText(header.GetNorthLatitude())));
    BoundS->setText(ToQString(FloatToText(header.GetSouthLatitude())));
    BoundE->setText(ToQString(FloatToText(header.GetEastLongitude())));
    BoundW->setText(ToQString(FloatToText(header.GetWestLongitude())));
    BoundsLabel->setText("Grid bounds:");
    NadconGridCounts->setText(QStringLiteral("%1 columns, %2 rows, %3 value(s) per node")
                                  .arg(header.columns)
                                  .arg(header.rows)
                                  .arg(header.zCount));
    DrawExtentOnMap();
}

void TExtentDetailsForm::DrawExtentOnMap() {
    // Starting from the plain map removes the boxes of the previous drawing. QImage shares its
    // data until someone writes to it, so painting here leaves the stored map unmarked.
    picture = WorldMap();
    std::string reason;
    const std::unique_ptr<Projection> projection = WorldMercator(reason);
    std::vector<PixelRect> boxes;
    if (projection) {
        auto value = [](QLineEdit* edit) { return TextToDouble(FromQString(edit->text()), 0); };
        boxes = GetExtentRectangles(value(BoundN), value(BoundS), value(BoundW), value(BoundE), picture.width(),
                                    picture.height(), [&](double lat, double lon, double& x, double& y) {
                                        return projection->GeographicToGrid(lat, lon, x, y);
                                    });
        // Without a projection, reason already holds the cause given by CreateProjection; with
        // one, an empty result needs a text of its own.
        if (boxes.empty())
            reason = "its bounds have no place on the map";
    }
    QPainter painter(&picture);
    if (boxes.empty()) {
        // A map without its box would read as an extent off the map, or as none at all.
        const QString text = QStringLiteral("The extent cannot be drawn: ") + ToQString(reason);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        // The text is measured with the same area and flags that draw it, so that the pale ground
        // fits it; on a picture 600 wide the area is 580 wide. The margin is 6 pixels at the sides
        // and 4 above and below. Ground, frame and text follow in this order, so that the text
        // ends up on top.
        const QRect area(10, 10, picture.width() - 20, 40);
        const QRect used = painter.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text).adjusted(-6, -4, 6, 4);
        painter.fillRect(used, QColor(255, 255, 255, 230));
        painter.setPen(QPen(Qt::darkRed, 1));
        painter.drawRect(used);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    } else {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        for (const PixelRect& box : boxes)
            painter.drawRect(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)));
    }
    painter.end();
    // The cast relies on the constructor having put a ProportionalPicture into Map. The boxes go
    // along so that they can be traced again on a shrunk picture; when there are none, the note is
    // scaled with the map.
    static_cast<ProportionalPicture*>(Map)->SetPicture(picture, boxes);
}

}  // namespace Gui
