/*
 * Shows the given screen name as a centred title in the theme's large title style, with an object
 * name to find it by.
 */
#include "app/shell/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

PlaceholderPage::PlaceholderPage(const QString &screenName, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    QLabel *label = ui::textLabel(screenName, brevane_theme::theme().text(brevane_theme::TextRole::titleLarge), this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    column->addWidget(label, 0, Qt::AlignCenter);
}
