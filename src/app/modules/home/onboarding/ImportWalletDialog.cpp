/*
 * Keeps a tab bar, a stack of two word forms and a "Next" button in step with HomeController. A
 * tap on a tab asks the controller for the change; its updated signal then leads to refresh, which
 * moves the highlight and the stacked page together. Between updates, wordChecked from the shown
 * form sets the button again. "Next" itself only calls confirmAction.
 */
#include "app/modules/home/onboarding/ImportWalletDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/WordPhraseView.h"
#include "core/i18n/AppTranslation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

PhraseTabBar::PhraseTabBar(std::function<void(int)> onSelect, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QStringList names{QStringLiteral("tab12"), QStringLiteral("tab24")};
    const QStringList texts{QStringLiteral("12 Word Phrase"), QStringLiteral("24 Word Phrase")};
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, so each tab reports its own position after the loop has
        // ended.
        auto *tab = new ui::TapArea([onSelect, i] { onSelect(i); }, this);
        tab->setObjectName(names[i]);
        auto *inside = new QVBoxLayout(tab);
        inside->setContentsMargins(0, ui::Sizes::hPx(1), 0, ui::Sizes::hPx(1));
        QLabel *label = ui::textLabel(texts[i], brevane_theme::theme().text(TextRole::labelLarge), tab);
        label->setAlignment(Qt::AlignCenter);
        inside->addWidget(label);
        m_tabs << tab;
        m_labels << label;
        row->addWidget(tab, 1);
    }
    setCurrent(0);
}

// Changes the look only and doesn't call onSelect, so refresh can use it without starting another
// tab change.
void PhraseTabBar::setCurrent(int index)
{
    const auto &t = brevane_theme::theme();
    m_current = index;
    for (int i = 0; i < m_labels.size(); ++i)
        ui::applyTextStyle(
            m_labels[i],
            t.text(TextRole::labelLarge).withColor(i == index ? t.colorScheme.primary : t.colorScheme.onSurface));
    update();
}

void PhraseTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto &scheme = brevane_theme::theme().colorScheme;
    // The grey line goes first because the 2 px underline covers it: at a height of 40 the grey
    // fills row 39 and the underline rows 38 and 39.
    p.fillRect(QRect(0, height() - 1, width(), 1), scheme.shadow);
    // value() gives null for an index outside the list, in which case no underline is drawn.
    if (ui::TapArea *tab = m_tabs.value(m_current))
        p.fillRect(QRect(tab->x(), height() - 2, tab->width(), 2), scheme.primary);
}

ImportWalletDialog::ImportWalletDialog(HomeController *controller, QWidget *parent)
    : OnboardingCard(0.42, parent), m_controller(controller)
{
    QPointer<HomeController> home(controller);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, ui::Sizes::hPx(1), 0, ui::Sizes::hPx(2.5));
    outer->setSpacing(ui::Sizes::hPx(1.2));
    outer->addWidget(new ui::Header(this, {.onBack = [this] { closeLayer(); }}));

    auto *body = new QWidget(this);
    QVBoxLayout *column = onboarding_parts::pageColumn(body);
    column->setSpacing(ui::Sizes::hPx(1.2));
    column->addWidget(onboarding_parts::heading(i18n::tr(QStringLiteral("enter_phrase")), body));
    column->addWidget(onboarding_parts::detailText(i18n::tr(QStringLiteral("enter_phrase_detail")), body));
    m_tabBar = new PhraseTabBar(
        [home](int index) {
            // Like a tab controller: only a change of tab notifies.
            if (home && (index == 0) != home->isTwelveWords())
                home->handleTabChange(index);
        },
        body);
    column->addWidget(m_tabBar);
    m_tabs = new QStackedWidget(body);
    m_twelve = new Word12PhraseView(controller, m_tabs);
    m_twentyFour = new Word24PhraseView(controller, m_tabs);
    // The order of these two calls fixes the page indexes, 0 for twelve words and 1 for
    // twenty-four, which refresh relies on.
    m_tabs->addWidget(m_twelve);
    m_tabs->addWidget(m_twentyFour);
    column->addWidget(m_tabs, 1);
    column->addSpacing(ui::Sizes::hPx(0.5));
    m_next = onboarding_parts::footButton(i18n::tr(QStringLiteral("next")), QStringLiteral("nextButton"), body);
    connect(m_next, &QPushButton::clicked, this, [home] {
        if (home)
            home->confirmAction();
    });
    column->addWidget(m_next);
    outer->addWidget(body, 1);
    setMinimumHeight(ui::Sizes::hPx(54));

    connect(controller, &HomeController::updated, this, &ImportWalletDialog::refresh);
    // Both forms are connected, but a signal from the hidden one is ignored, as the button stands
    // for the shown form.
    for (WordPhraseView *tab : {m_twelve, m_twentyFour})
        connect(tab, &WordPhraseView::wordChecked, this, [this, tab] {
            if (tab == currentTab())
                m_next->setEnabled(m_controller && m_controller->importFieldsValid());
        });
    refresh();
}

WordPhraseView *ImportWalletDialog::currentTab() const
{
    // The cast holds because the constructor puts nothing but WordPhraseView pages in the stack.
    return static_cast<WordPhraseView *>(m_tabs->currentWidget());
}

void ImportWalletDialog::refresh()
{
    if (!m_controller)
        return;
    const int index = m_controller->isTwelveWords() ? 0 : 1;
    m_tabBar->setCurrent(index);
    // The page must be switched before currentTab() is used below, or the form being left would be
    // validated instead of the new one.
    m_tabs->setCurrentIndex(index);
    // Only the shown tab's fields are in the form.
    const bool valid = currentTab()->refresh(m_drawn);
    static_cast<WordPhraseView *>(m_tabs->widget(1 - index))->refresh(false);
    // On the first call, from the constructor, m_drawn is still false, so "Next" starts disabled
    // whatever the form returned. The flag is set last so that this call doesn't validate.
    m_next->setEnabled(m_drawn && valid);
    m_drawn = true;
}
