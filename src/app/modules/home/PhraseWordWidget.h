#pragma once
// One word of a recovery phrase: "<number>. <word>" centred in a box of
// exactly `width`, on the theme's surface colour. No state, no callbacks.
#include <QWidget>

class QLabel;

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
