#pragma once
// The three pictures of the toolbar drawn in lines and bars (word wrap, minimap, formatted
// view), centred in an item's rectangle and scaled by the resources' DPI.

#include "view/UiResources.h"

#include <windows.h>

namespace orlix {

void DrawWrapIcon(HDC dc, const RECT& rect, Color color, const UiResources& ui);
void DrawMinimapIcon(HDC dc, const RECT& rect, Color color, const UiResources& ui);
void DrawFormatIcon(HDC dc, const RECT& rect, Color lineColor, Color arrowColor, const UiResources& ui);

}  // namespace orlix
