#pragma once

#include <QStringList>

namespace Orvo {

// The application fonts carried as resources (target orvo_fonts, prefix ":/Fonts"): the title,
// paragraph and heading families, the two Font Awesome 5 faces and the program's own icon font,
// under the family names the style refers to.
//
// Free functions on the GUI thread, after the GUI application object exists (QFontDatabase needs
// it). Nothing is owned. A file that fails to load is left out silently: the style's family then
// resolves to whatever Qt substitutes for it, and the program goes on.
namespace ApplicationFonts {

// The eight resource paths in the order the entry point registers them.
const QStringList &ResourcePaths();

// Registers every file of ResourcePaths() with QFontDatabase, in that order; returns how many
// registered.
int Load();

} // namespace ApplicationFonts

} // namespace Orvo
