#pragma once
// Installs the dark theme on the application: palette, default font, the
// style (ThinScrollStyle: Fusion with the theme's scroll bars and tool tips,
// no application style sheet), and focus frames that show only while the
// keyboard is in use. Also the theme's text field, for forms that draw
// one.
#include <QString>

namespace brevane_theme {

void applyTheme();

// The theme's field as style declarations (no selector): the surface colour,
// a 1 px outline, rounded corners and padding; for a label drawn as a field.
[[nodiscard]] QString fieldStyle();
// A style sheet that draws a QLineEdit as the theme's field: its outline in
// the primary colour while it has the focus, its text muted while disabled
// (a value the user cannot change keeps the field's shape).
[[nodiscard]] QString lineEditStyle();

} // namespace brevane_theme
