#pragma once
// Point markers, arrows, rotated text and colour rules shared by plots, reports and maps. Markers
// and arrows start at the canvas's pen position.
#include <string>

#include "gui/canvas/Canvas.h"

namespace Gui {

// Each marker ends with the pen back where it started; s is the half size in pixels.
void DrawPlusMarker(Canvas& canvas, int s);
void DrawCrossMarker(Canvas& canvas, int s);
void DrawRectangleMarker(Canvas& canvas, int w, int h);
void DrawSquareMarker(Canvas& canvas, int s);
void DrawFilledSquareMarker(Canvas& canvas, int s);
void DrawCircleMarker(Canvas& canvas, int r);
void DrawFilledCircleMarker(Canvas& canvas, int r);

// Bearing in radians, 0 up the screen, clockwise; the pen ends at the end of the second head stroke.
void DrawArrow(Canvas& canvas, double bearing, int length);

// Text turned counter-clockwise by whole degrees about its top-left corner (x, y).
void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle);

// Black is taken as 1 so that a blend never yields the "no colour" value 0.
Colour BlendColour(Colour a, Colour b, float t);
// Light cyan at step 0 to pure blue at step 19 and beyond.
Colour RampColour(int step);
// Black or white, whichever reads better on the colour; system colours get white.
Colour ContrastTextColour(Colour colour);

}  // namespace Gui
