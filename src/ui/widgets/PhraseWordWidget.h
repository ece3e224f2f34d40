#pragma once
// One word of a recovery phrase: "<number>. <word>" centred in a box of
// exactly `width`, on the theme's surface colour. No state, no callbacks.
#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace ui {

class PhraseWordWidget : public QWidget
{
    Q_OBJECT
public:
    PhraseWordWidget(qreal width, int number, const QString &word, QWidget *parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
};

// A phrase's words in two columns that meet in the middle: odd positions on
// the left (aligned to its right edge), even ones on the right (aligned to
// its left edge), so the phrase reads row by row. Every box is `width` wide.
struct PhraseColumns
{
    QHBoxLayout *layout;
    QList<PhraseWordWidget *> left;
    QList<PhraseWordWidget *> right;
    QList<PhraseWordWidget *> inOrder;
};
PhraseColumns phraseColumns(const QStringList &words, qreal width, QWidget *parent);

} // namespace ui
