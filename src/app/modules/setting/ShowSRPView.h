#pragma once
// The phrase pane (right slot): the title with the word count, the warning,
// the words in two columns read in pairs across the middle (1 beside 2,
// 3 beside 4, ...) and the button that copies the whole phrase.
#include <QList>
#include <QWidget>

class SettingController;
namespace ui {
class PhraseWordWidget;
}

class ShowSRPView : public QWidget
{
    Q_OBJECT
public:
    explicit ShowSRPView(SettingController *controller, QWidget *parent = nullptr);

    // The word cells of each column, top to bottom.
    const QList<ui::PhraseWordWidget *> &leftColumn() const { return m_left; }
    const QList<ui::PhraseWordWidget *> &rightColumn() const { return m_right; }

private:
    QList<ui::PhraseWordWidget *> m_left;
    QList<ui::PhraseWordWidget *> m_right;
};
