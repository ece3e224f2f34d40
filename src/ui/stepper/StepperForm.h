#pragma once
// The form around each stepper page. A page declares its checks as
// FormField objects anywhere below it; before a forward move the form saves
// every field, then checks every field (each shows its own message), and the
// move goes on only when all of them pass.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace ui {

class FormField : public QObject
{
    Q_OBJECT
public:
    // "" when the field is valid, its message otherwise.
    using Validator = std::function<QString()>;

    // Owned by `field`. The message shows in `message` (hidden while valid).
    FormField(QWidget *field, Validator validator, QLabel *message = nullptr);

    void setOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }
    void save();
    [[nodiscard]] bool validate();
    QString errorText() const { return m_error; }

private:
    Validator m_validator;
    std::function<void()> m_onSaved;
    QPointer<QLabel> m_message;
    QString m_error;
};

class StepperForm : public QWidget
{
    Q_OBJECT
public:
    // Takes `page` as its only child.
    explicit StepperForm(QWidget *page, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    void save();
    // Checks every field, so that each shows its message; true when all pass.
    [[nodiscard]] bool validate();

private:
    QPointer<QWidget> m_page;
};

} // namespace ui
