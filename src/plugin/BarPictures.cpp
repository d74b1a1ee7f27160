/*
 * Draws the toolbar pictures with GDI lines and filled rectangles around the centre of the item's
 * rectangle. Each function turns 96-DPI sizes into pixels with the factor s from Scale and rounds
 * with Round. Each stroke and bar is at least one pixel thick, so the shapes survive small scales.
 */
#include "plugin/BarPictures.h"

#include "view/Drawing.h"

#include <algorithm>

namespace orlix {

namespace {

// v + 0.5, truncated.
int Round(double v) { return static_cast<int>(v + 0.5); }

// The factor is derived by scaling 100 and dividing back, so s follows ScaleForDpi's rounding to
// hundredths.
double Scale(const UiResources& ui) { return ScaleForDpi(100, ui.Dpi) / 100.0; }

// The format picture's grid: 16 cells wide, rows 0 to 11.
constexpr double kFormatHalfWidth = 8;
constexpr double kFormatHeight = 12;

}  // namespace

void DrawWrapIcon(HDC dc, const RECT& rect, Color color, const UiResources& ui)
{
    const double s = Scale(ui);
    // One pen per picture, deleted with it: a pen per paint would exhaust the GDI heap.
    UniquePen pen(CreatePen(PS_SOLID, std::max(1, Round(1.3 * s)), color));
    if (!pen.Valid()) return;
    SelectedObject selected(dc, pen.Get());
    const double cx = (rect.left + rect.right) / 2.0;
    const double cy = (rect.top + rect.bottom) / 2.0;
    // The picture spans 14 units across, from xl to xr. y1 sits 1.5 units above the centre.
    const double xl = cx - 7 * s, xr = cx + 7 * s, y1 = cy - 1.5 * s;
    const auto line = [dc](double x0, double y0, double x1, double y1) {
        MoveToEx(dc, Round(x0), Round(y0), nullptr);
        LineTo(dc, Round(x1), Round(y1));
    };
    // A full-width top line. The next line stops 1.5 units short of the right, turns down 5 units
    // and runs back left to xl + 6.5. There, two 3-unit strokes form an arrowhead. A short stub
    // follows at the far left on the same row.
    line(xl, y1 - 5 * s, xr, y1 - 5 * s);
    line(xl, y1, xr - 1.5 * s, y1);
    line(xr - 1.5 * s, y1, xr - 1.5 * s, y1 + 5 * s);
    line(xr - 1.5 * s, y1 + 5 * s, xl + 6.5 * s, y1 + 5 * s);
    line(xl + 6.5 * s, y1 + 5 * s, xl + 9.5 * s, y1 + 2 * s);
    line(xl + 6.5 * s, y1 + 5 * s, xl + 9.5 * s, y1 + 8 * s);
    line(xl, y1 + 5 * s, xl + 3 * s, y1 + 5 * s);
}

void DrawMinimapIcon(HDC dc, const RECT& rect, Color color, const UiResources& ui)
{
    const double s = Scale(ui);
    // Bar thickness: one unit, at least 1 pixel.
    const int t = std::max(1, Round(s));
    const int a = Round(6 * s), b = Round(7 * s);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // These four bars draw a frame 2b × 2a wide and tall, 14 × 12 pixels at s = 1.
    FillRectColor(dc, {cx - b, cy - a, cx + b, cy - a + t}, color);
    FillRectColor(dc, {cx - b, cy + a - t, cx + b, cy + a}, color);
    FillRectColor(dc, {cx - b, cy - a, cx - b + t, cy + a}, color);
    FillRectColor(dc, {cx + b - t, cy - a, cx + b, cy + a}, color);
    // Three bars, 1.5 g apart. At s = 1, g = 2 and k = 3, so the bars start at cy - 3, cy and cy +
    // 3.
    const int g = Round(2 * s);
    const int k = (3 * g) / 2;
    // The bars start just right of the centre and end 1.5 units inside the frame's right edge.
    const int left = cx + static_cast<int>(0.5 * s);
    const int right = cx + b - Round(1.5 * s) - t;
    for (int i = 0; i < 3; ++i) {
        const int y = cy - a + t + g + i * k;
        FillRectColor(dc, {left, y, right, y + t}, color);
    }
}

void DrawFormatIcon(HDC dc, const RECT& rect, Color lineColor, Color arrowColor, const UiResources& ui)
{
    const double s = Scale(ui);
    // The smallest size of a cell, so that single cells stay visible at low DPI.
    const int m = std::max(1, Round(1.3 * s));
    const int cx = (rect.left + rect.right) / 2;
    const int ox = cx - Round(kFormatHalfWidth * s);
    // This centres the 12-row grid plus one cell of thickness vertically.
    const int oy = (rect.top + rect.bottom - Round(kFormatHeight * s) - m) / 2;
    const auto cells = [&](int c1, int c2, int r1, int r2, Color color) {
        const int left = ox + Round(c1 * s), top = oy + Round(r1 * s);
        // A cell range c1..c2 covers up to column c2 + 1 and is never thinner than m in either
        // direction.
        FillRectColor(dc, {left, top, ox + std::max(Round(c1 * s) + m, Round((c2 + 1) * s)),
                           oy + std::max(Round(r1 * s) + m, Round((r2 + 1) * s))},
                      color);
    };
    // Three line bars at rows 1, 6 and 11. The arrow's shaft fills row 6 from column 0 to 5, and
    // single cells at (4,5), (3,4), (4,7) and (3,8) form its head.
    cells(6, 11, 1, 1, lineColor);
    cells(10, 15, 6, 6, lineColor);
    cells(6, 11, 11, 11, lineColor);
    cells(0, 5, 6, 6, arrowColor);
    cells(4, 4, 5, 5, arrowColor);
    cells(3, 3, 4, 4, arrowColor);
    cells(4, 4, 7, 7, arrowColor);
    cells(3, 3, 8, 8, arrowColor);
}

}  // namespace orlix
