#pragma once
// The import dialog: 12 or 24 seed-word fields on two tabs, and "Next".
// Redrawn with HomeController; every redraw after the first validates the
// shown tab, marking the fields that hold no list word, and "Next" is
// enabled only when that validation succeeded. Between redraws every edit of
// a word and every field left checks the form again: "Next" follows at once,
// a field left is marked when it holds no list word, and a marked one loses
// its mark as soon as it does.
#include <QPointer>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QPushButton;
class QStackedWidget;

class WordPhraseView;

// "12 Word Phrase" | "24 Word Phrase": the selected label in the primary
// colour over a primary underline.
class PhraseTabBar : public QWidget
{
    Q_OBJECT
public:
    PhraseTabBar(std::function<void(int)> onSelect, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return m_current; }
    ui::TapArea *tab(int index) const { return m_tabs.value(index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ui::TapArea *> m_tabs;
    QList<QLabel *> m_labels;
    int m_current = 0;
};

class ImportWalletDialog : public OnboardingCard
{
    Q_OBJECT
public:
    explicit ImportWalletDialog(HomeController *controller, QWidget *parent = nullptr);

    PhraseTabBar *tabBar() const { return m_tabBar; }
    WordPhraseView *twelveWords() const { return m_twelve; }
    WordPhraseView *twentyFourWords() const { return m_twentyFour; }
    // The tab on show.
    WordPhraseView *currentTab() const;
    QPushButton *nextButton() const { return m_next; }

private:
    void refresh();

    QPointer<HomeController> m_controller;
    PhraseTabBar *m_tabBar;
    QStackedWidget *m_tabs;
    WordPhraseView *m_twelve;
    WordPhraseView *m_twentyFour;
    QPushButton *m_next;
    // The form exists from the second drawing on.
    bool m_drawn = false;
};
