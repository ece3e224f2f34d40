#pragma once
// One tab of the import dialog: the "Paste All" / "Clear All" link, the
// error line and the tab's seed-word fields, two per row. Redrawn by the
// dialog with HomeController.
#include <QList>
#include <QPointer>

#include <functional>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QLabel;

namespace ui {
class SeedPhraseInput;
}

class WordPhraseView : public QWidget
{
    Q_OBJECT
public:
    // `count` is 12 or 24.
    WordPhraseView(HomeController *controller, int count, QWidget *parent = nullptr);

    int count() const { return static_cast<int>(m_fields.size()); }
    const QList<ui::SeedPhraseInput *> &fields() const { return m_fields; }
    OnboardingTextLink *link() const { return m_link; }
    QLabel *errorLine() const { return m_error; }

    // Takes the controller's texts and error line; with `validate` every
    // field is checked and marked (the form's validation), else unmarked.
    // True when every field is valid.
    bool refresh(bool validate);

signals:
    // A word was edited, or a field was left (and checked).
    void wordChecked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTwelve() const { return count() == 12; }

    QPointer<HomeController> m_controller;
    OnboardingTextLink *m_link;
    QLabel *m_error;
    QWidget *m_grid;
    QList<QWidget *> m_cells;
    QList<ui::SeedPhraseInput *> m_fields;
};

// Word12PhraseView and Word24PhraseView: the same tab with 12 or 24 fields.
class Word12PhraseView : public WordPhraseView
{
    Q_OBJECT
public:
    explicit Word12PhraseView(HomeController *controller, QWidget *parent = nullptr) : WordPhraseView(controller, 12, parent)
    {
    }
};

class Word24PhraseView : public WordPhraseView
{
    Q_OBJECT
public:
    explicit Word24PhraseView(HomeController *controller, QWidget *parent = nullptr) : WordPhraseView(controller, 24, parent)
    {
    }
};
