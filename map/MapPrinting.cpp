#include "map/MapPrinting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QRect>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Definitions.h"
#include "gui/canvas/Canvas.h"
#include "gui/canvas/GraphicsUtils.h"
#include "map/MapController.h"
#include "map/MarkerStamp.h"
#include "project/ProjectParms.h"

namespace Map {

namespace {

// Puts the printing flag back whatever way the page ends.
class PrintingFlag {
public:
    explicit PrintingFlag(MapController& m) : map_(m) { map_.SetPrinting(true); }
    ~PrintingFlag() { map_.SetPrinting(false); }
    PrintingFlag(const PrintingFlag&) = delete;
    PrintingFlag& operator=(const PrintingFlag&) = delete;

private:
    MapController& map_;
};

void SetFont(QPainter& p, const char* family, int points, bool bold = false, bool italic = false) {
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
}

}  // namespace

bool PrintMap(QPagedPaintDevice& device, MapController& map, const std::string& title) {
    PrintingFlag printing(map);
    // The page draws through a copy of the screen's view, which stays as the user left it.
    MapView page = map.View();
    // The page takes the shape of the view the user looks at.
    const bool wide = page.ViewWidth > 0 && page.ViewHeight > 0 ? page.ViewWidth > page.ViewHeight
                                                                : page.MaxX - page.MinX > page.MaxY - page.MinY;
    device.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    Gui::Canvas canvas(painter);
    // Screen colours are chosen for a dark background; the page is white.
    canvas.SetColourMap(Gui::ColourOnWhite);
    const int W = device.width(), H = device.height();
    const int side = std::max(W, H);
    const int margin = static_cast<int>(std::floor(side / 40.0 + 0.5));
    const int m = static_cast<int>(std::floor(side / 400.0 + 0.5));
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
    SetFont(painter, "Liberation Serif", 16);
    const int b = static_cast<int>(1.5 * QFontMetrics(painter.font(), &device).height());
    const int headerHeight = 2 * b + margin;
    int keyPanelWidth = 8 * margin;
    canvas.SetPenColour(Gui::COLOUR_BLACK);
    canvas.SetPenWidth(5);
    canvas.Rectangle(margin, margin, W - margin, margin + b);
    canvas.Rectangle(margin, headerHeight, keyPanelWidth, H - margin);
    SetFont(painter, "Liberation Serif", 11);
    const int gap = canvas.TextWidth("00");
    keyPanelWidth += gap;
    const int frameL = keyPanelWidth, frameT = headerHeight, frameR = W - margin, frameB = H - margin;
    canvas.Rectangle(frameL, frameT, frameR, frameB);
    SetFont(painter, "Liberation Serif", 12, false, true);
    const int ty = margin + (b - canvas.TextHeight("X")) / 2;
    canvas.SetFontColour(Gui::COLOUR_BLACK);
    canvas.TextOut(margin + b, ty, "  Velmor 8.70");
    SetFont(painter, "Liberation Serif", 16, true);
    canvas.TextOut(W / 2 - canvas.TextWidth(title) / 2, ty, title);
    SetFont(painter, "Liberation Serif", 10);
    canvas.TextOut(margin, H - canvas.TextHeight("X"), COMPANY_NAME + " - " + COMPANY_WEB_ADDRESS);

    // Key panel: the three point symbols, then the colour key of an attribute map.
    const proj_parms_struct& pp = map.Parms();
    SetFont(painter, "Liberation Sans", 11);
    const int h = canvas.TextHeight("X");
    int C = 2 * h;
    const int sx = gap + margin;
    const int lx = gap + 2 * m + sx;
    int y = headerHeight + C, t = y - h / 2;
    canvas.SetPenWidth(pp.Map_Type != 0 ? 2 : 1);
    const struct {
        std::uint32_t colour;
        Marker marker;
        const char* text;
    } rows[] = {{pp.Source_Colour, Marker::Plus, "Source"},
                {pp.Receiver_Colour, Marker::Circle, "Receiver"},
                {pp.Aux_Pnt_Colour, Marker::Square, "Auxiliary"}};
    for (const auto& row : rows) {
        canvas.SetPenColour(row.colour);
        canvas.MoveTo(sx + m / 2, y);
        DrawMarker(canvas, row.marker, m);
        canvas.TextOut(lx, t, row.text);
        y += C;
        t += C;
    }
    canvas.SetPenWidth(1);
    if (pp.Map_Type != 0) {
        const int a = std::clamp(pp.Map_Attr, 0, ATTRIBUTE_COUNT - 1);
        SetFont(painter, "Liberation Sans", 12);
        canvas.TextOut(sx, y, AttributeName(a));
        SetFont(painter, "Liberation Sans", 11);
        C = static_cast<int>(1.5 * h);
        y += C / 2;
        t += C / 2 + 2 * m;
        for (int i = 0; i < map.Drawer().KeyCount(a); ++i) {
            const auto& key = pp.Colour_Key_Values[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
            y += C;
            t += C;
            canvas.SetBrushStyle(Gui::BrushStyle::Solid);
            canvas.SetBrushColour(key.Colour);
            canvas.Rectangle(sx, y, sx + 4 * m, y + 4 * m);
            canvas.SetBrushStyle(Gui::BrushStyle::Clear);
            char text[64];
            std::snprintf(text, sizeof text, "> %.1f", key.Value);
            canvas.TextOut(lx, t, text);
        }
    }

    // The map in its frame, from the current world window (a zoomed view prints zoomed).
    SetFont(painter, "Liberation Sans", 10);
    painter.setClipRect(QRect(frameL, frameT, frameR - frameL, frameB - frameT));
    // The grid labels stand 50 pixels left of and below the map area: room for them inside the frame.
    const int labelRoom = 50 + m;
    const int insetL = std::max(4 * m, labelRoom), insetB = std::max(4 * m, labelRoom);
    const int drawW = frameR - frameL - insetL - 4 * m, drawH = frameB - frameT - 4 * m - insetB;
    if (page.TrueScale && drawW > 0 && drawH > 0) {
        // Centred: the axis with room to spare widens on both sides, not only east or north.
        const double scale = std::min(drawW / (page.MaxX - page.MinX), drawH / (page.MaxY - page.MinY));
        if (scale > 0.0 && std::isfinite(scale)) {
            const double cx = (page.MinX + page.MaxX) / 2, cy = (page.MinY + page.MaxY) / 2;
            page.SetWindow(cx - drawW / scale / 2, cx + drawW / scale / 2, cy - drawH / scale / 2, cy + drawH / scale / 2);
        }
    }
    page.PrepareRect(frameL + insetL, frameT + 4 * m, drawW, drawH);
    page.DrawGrid(canvas, W, H, QRect(frameL, frameT, frameR - frameL, frameB - frameT));
    canvas.SetPenWidth(pp.Map_Type != 0 ? 2 : 1);
    map.DrawPage(canvas, page, std::max(1, side / 400));
    painter.setClipping(false);
    return painter.end();
}

}  // namespace Map
