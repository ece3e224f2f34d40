#pragma once
// Installs the dark theme on the application: palette, default font and a
// small style sheet for the parts of stock widgets that the palette misses.
namespace brevane_theme {

void applyTheme();

} // namespace brevane_theme
