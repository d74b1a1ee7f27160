#pragma once
// The colour scheme of the tests that read painted pixels: each colour apart from the others, so
// that a pixel tells what painted it. A test looks for the colours named here; one that needs
// another colour changes it on its own copy and says why.

#include "defs/Scheme.h"
#include "defs/Style.h"

#include <memory>

namespace orlix::test {

inline constexpr Color kBackground = Rgb(250, 250, 250);
inline constexpr Color kForeground = Rgb(20, 20, 20);
inline constexpr Color kGutter = Rgb(230, 230, 240);
inline constexpr Color kLineNumber = Rgb(120, 120, 120);
inline constexpr Color kLineNumberActive = Rgb(200, 0, 200);
inline constexpr Color kCurrentLine = Rgb(255, 250, 200);
inline constexpr Color kSelection = Rgb(150, 200, 255);
inline constexpr Color kSelectionInactive = Rgb(210, 210, 210);
inline constexpr Color kIndentGuide = Rgb(0, 200, 200);
inline constexpr Color kText = Rgb(0, 0, 0);  // every style without a colour of its own
inline constexpr Color kKeyword = Rgb(0, 0, 255);
inline constexpr Color kString = Rgb(0, 160, 0);
inline constexpr Color kComment = Rgb(255, 0, 0);
inline constexpr Color kLink = Rgb(255, 128, 0);

inline std::shared_ptr<Scheme> TestScheme()
{
    auto s = std::make_shared<Scheme>();
    s->Name = L"Test";
    s->Background = kBackground;
    s->Foreground = kForeground;
    s->Gutter = kGutter;
    s->LineNumber = kLineNumber;
    s->LineNumberActive = kLineNumberActive;
    s->CurrentLine = kCurrentLine;
    s->Selection = kSelection;
    s->SelectionInactive = kSelectionInactive;
    s->IndentGuide = kIndentGuide;
    s->StyleColors.fill(kText);
    s->StyleColors[Style::Keyword] = kKeyword;
    s->StyleColors[Style::String] = kString;
    s->StyleColors[Style::Comment] = kComment;
    s->StyleColors[Style::Link] = kLink;
    return s;
}

}  // namespace orlix::test
