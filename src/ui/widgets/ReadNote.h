#pragma once
// What a screen shows where a value it reads from outside goes, while the
// value is not there: the read under way in words ("Reading the bridge
// fee."), or why it could not be read with a button that reads it again.
// Never a 0 or an empty list in its place.
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/theme/Typography.h"

class QLabel;
class QPushButton;

namespace ui {

class ReadNote : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kReadAgain = QStringLiteral("Read again");

    // Named `name`; its text `name` + "Text", its button `name` + "Again",
    // which runs `readAgain`.
    ReadNote(const QString &name, std::function<void()> readAgain, QWidget *parent = nullptr,
             Qt::Alignment alignment = Qt::AlignLeft);

    // `note` while a read runs; else `failure` with "Read again". Hidden
    // while both are "".
    void setTexts(const QString &note, const QString &failure);
    QLabel *text() const { return m_text; }
    QPushButton *readAgain() const { return m_again; }

private:
    QLabel *m_text;
    QPushButton *m_again;
};

// A value's place while it is not read: "Reading…" shimmering while it is
// read, "Not read" once it could not be (its ReadNote says why).
QWidget *unreadValue(bool failed, const brevane_theme::TextStyle &style, QWidget *parent = nullptr);
inline const QString kReadingValue = QStringLiteral("Reading…");
inline const QString kNotReadValue = QStringLiteral("Not read");

} // namespace ui
