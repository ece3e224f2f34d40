#pragma once
// Installs the dark theme on the application: palette, default font, the
// style (ThinScrollStyle: Fusion with the theme's scroll bars and tool tips,
// no application style sheet), and focus frames that show only while the
// keyboard is in use.
namespace brevane_theme {

void applyTheme();

} // namespace brevane_theme
