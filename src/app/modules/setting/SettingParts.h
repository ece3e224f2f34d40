#pragma once
// Pieces that the settings screen's menu and panes share: the menu entry,
// the section title, the version text and the amber warning box of the
// recovery-phrase panes.
#include <QList>
#include <QString>

#include <functional>

#include "ui/widgets/TapArea.h"

class QLabel;
class SvgGenImage;

namespace setting_parts {

// One tap target: an icon (optional), the text and, for entries that open a
// pane, the "next" arrow at the right end.
class Entry : public ui::TapArea
{
    Q_OBJECT
public:
    Entry(const SvgGenImage *icon, const QString &text, bool withArrow, std::function<void()> onTap,
          QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool hasArrow() const { return m_arrow != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QWidget *m_arrow = nullptr;
};

// A section title of the menu: small body text in the on-surface colour.
QLabel *sectionTitle(const QString &text, QWidget *parent);
// The version text, named "version".
QLabel *versionLabel(QWidget *parent);

// A run of the warning paragraph: plain (on-surface) or emphasised (primary).
struct Run
{
    QString text;
    bool emphasised = false;
};
// A faint amber box holding one paragraph of `runs`; "\n" breaks the line.
QWidget *warningBox(const QList<Run> &runs, Qt::Alignment alignment, QWidget *parent);

} // namespace setting_parts
