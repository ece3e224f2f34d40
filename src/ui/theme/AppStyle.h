#pragma once
// Installs the dark theme on the application: palette, default font, a small
// style sheet for the parts of stock widgets that the palette misses, and
// focus frames that show only while the keyboard is in use.
namespace brevane_theme {

void applyTheme();

} // namespace brevane_theme
