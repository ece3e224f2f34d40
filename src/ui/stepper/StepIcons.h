#pragma once
// The purchase dialogs' step icons, painted: a rounded paper plane ("Send")
// and a rounded key ("Buy"). Crisp at any size; drawn white.
#include <QIcon>

namespace ui::step_icons {

QIcon roundedSend();
QIcon roundedKey();

} // namespace ui::step_icons
