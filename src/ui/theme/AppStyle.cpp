#include "ui/theme/AppStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "ui/theme/ThemeData.h"
#include "ui/theme/ThinScrollStyle.h"

namespace brevane_theme {

namespace {

// The style draws focus frames only once the keyboard has moved the focus
// (Tab), and Qt keeps that mark on the window for good: after one Tab, every
// button that kept the focus after a click, or got it back when a dialog
// closed, showed its frame over its label. A mouse press takes the mark away
// again, so the frames show while the user works with the keyboard only.
class PointerHidesFocusFrames : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
            if (QWidget *focus = QApplication::focusWidget())
                focus->update();
        }
        return false;
    }
};

} // namespace

void applyTheme()
{
    const ThemeData &t = theme();
    const ColorScheme &c = t.colorScheme;

    QApplication::setStyle(new ThinScrollStyle());

    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackground);
    p.setColor(QPalette::WindowText, c.onBackground);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.background);
    p.setColor(QPalette::Text, c.onBackground);
    p.setColor(QPalette::PlaceholderText, c.onSurface);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.onBackground);
    p.setColor(QPalette::BrightText, c.onPrimary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.onBackground);
    p.setColor(QPalette::Disabled, QPalette::Text, c.onSurface);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.onSurface);
    QApplication::setPalette(p);

    QApplication::setFont(t.text(TextRole::bodyMedium).font());

    // Tool tips take their own palette, not the application's.
    QToolTip::setPalette(p);

    static QPointer<PointerHidesFocusFrames> focusFrames; // gone with its application
    if (!focusFrames) {
        focusFrames = new PointerHidesFocusFrames(qApp);
        qApp->installEventFilter(focusFrames);
    }
}

QString fieldStyle()
{
    const ColorScheme &c = theme().colorScheme;
    return QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 8px;")
        .arg(c.surface.name(), c.onBackground.name(), c.outline.name());
}

QString lineEditStyle()
{
    const ColorScheme &c = theme().colorScheme;
    // A little less padding above and below than a label drawn as a field:
    // the line edit's own frame adds to it.
    return QStringLiteral("QLineEdit { %1 padding: 4px 8px; } QLineEdit:focus { border-color: %2; }"
                          " QLineEdit:disabled { color: %3; }")
        .arg(fieldStyle(), c.primary.name(), c.onSurface.name());
}

} // namespace brevane_theme
