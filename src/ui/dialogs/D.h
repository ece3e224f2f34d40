#pragma once
// The confirmation dialog shared by every screen, and its content.
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QPushButton;

namespace ui {

// Content of one confirmation dialog: optional warning icon, title, message
// and a row of one or two buttons that share its width.
class DView : public DialogCard
{
    Q_OBJECT
public:
    DView(bool isWarning, const QString &title, const QString &message, bool showLeftBtn, const QString &leftText,
          const QString &rightText, std::function<void()> onLeftTap, std::function<void()> onRightTap,
          QWidget *parent = nullptr);

    QPushButton *leftButton() const { return m_left; }
    QPushButton *rightButton() const { return m_right; }

private:
    QPushButton *m_left = nullptr;
    QPushButton *m_right = nullptr;
};

} // namespace ui

struct DOptions
{
    bool isWarning = false;
    std::function<void()> onLeftTap = {};
    bool showLeftBtn = false;
};

class D
{
public:
    using Options = DOptions;

    // Opens the dialog unless a dialog (the loading dialog included) is on
    // top, in which case nothing happens. Neither Esc nor a tap outside
    // closes it: its buttons' actions must (as a rule with hide()).
    void show(const QString &message, const QString &title, const QString &leftText, std::function<void()> onRightTap,
              const QString &rightText, Options options = {});
    // Navigates back once: closes the top layer, whatever it is.
    void hide();
};

extern D d;
