#pragma once
// What the asset and transaction panes show while there is nothing to show:
// an icon on a round surface-coloured disc with a line of text under it,
// centred in the pane.
#include <QWidget>

class QLabel;
class SvgGenImage;

class NotSelected : public QWidget
{
    Q_OBJECT
public:
    NotSelected(const SvgGenImage &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_text;
};
