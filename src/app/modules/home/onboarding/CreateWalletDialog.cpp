/*
 * Shows the recovery phrase it was constructed with and offers to copy it or go on to the check.
 * The phrase stays in m_phrase for the dialog's lifetime, and both the copy link and the button
 * pass it to HomeController when tapped. The dialog doesn't listen to the controller's updates, so
 * its content is fixed once built.
 */
#include "app/modules/home/onboarding/CreateWalletDialog.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/PhraseWordWidget.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

// Measures each word in the labelMedium style with 0.75 letter spacing and keeps the widest. The
// prefix is "12. " for every word, so one-digit positions reserve room for two digits as well.
// With a recorded window width of 1000, a widest text of 90 gives 90 + 40 = 130. An empty list
// gives 0.
qreal CreateWalletDialog::cellWidth(const QStringList &words)
{
    const QFontMetricsF metrics(brevane_theme::theme().text(TextRole::labelMedium).withLetterSpacing(0.75).font());
    const qreal margin = ui::Sizes::recorded().width() * 0.04;
    qreal width = 0;
    for (const QString &word : words)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("12. ") + word) + margin);
    return width;
}

CreateWalletDialog::CreateWalletDialog(HomeController *controller, QString phrase, QWidget *parent)
    : OnboardingCard(0.42, parent), m_controller(controller), m_phrase(std::move(phrase))
{
    const auto &t = brevane_theme::theme();
    // Splitting keeps empty parts, so a doubled space would add an empty word and raise the count
    // shown in the title.
    const QStringList words = m_phrase.split(QLatin1Char(' '));
    m_cellWidth = cellWidth(words);
    const QString count = QString::number(words.size());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, ui::Sizes::hPx(1), 0, ui::Sizes::hPx(2.5));
    outer->setSpacing(ui::Sizes::hPx(1));
    outer->addWidget(
        new ui::Header(this, {.onBack = [this] { closeLayer(); },
                              .title = i18n::tr(QStringLiteral("save_seed_heading"), {{QStringLiteral("num"), count}})}));

    // Created without a parent because the scroll area made by scrollColumn takes ownership of it
    // below.
    auto *page = new QWidget();
    QVBoxLayout *column = onboarding_parts::pageColumn(page);
    column->setSpacing(ui::Sizes::hPx(0.9));
    column->addWidget(onboarding_parts::heading(i18n::tr(QStringLiteral("save_seed")), page));
    column->addWidget(onboarding_parts::detailText(i18n::tr(QStringLiteral("seed_detail")), page));
    QLabel *warning = ui::textLabel(i18n::tr(QStringLiteral("save_seed_waring")),
                                    t.text(TextRole::bodyMedium).withColor(t.colorScheme.primary), page);
    warning->setAlignment(Qt::AlignCenter);
    column->addWidget(warning);

    const ui::PhraseColumns columns = ui::phraseColumns(words, m_cellWidth, page);
    m_boxes = columns.inOrder;
    column->addLayout(columns.layout);

    QPointer<HomeController> home(controller);
    // The callback may use this for m_phrase since the link sits inside the dialog and goes with
    // it; the controller can go earlier, hence the guard.
    auto *copy = new OnboardingTextLink(
        i18n::tr(QStringLiteral("copy_word")), &AssetsImagesGen::copy,
        [home, this] {
            if (home)
                home->copyPhrase(m_phrase);
        },
        page);
    copy->setObjectName(QStringLiteral("copyWords"));
    column->addWidget(copy, 0, Qt::AlignHCenter);
    // Takes up spare height, so the content stays together at the top when the page is taller than
    // it needs.
    column->addStretch(1);
    outer->addWidget(onboarding_parts::scrollColumn(page, this), 1);

    // The button is laid out outside the scroll area and stays in view while the words scroll.
    auto *foot = new QHBoxLayout();
    foot->setContentsMargins(ui::Sizes::wPx(3), 0, ui::Sizes::wPx(3), 0);
    QPushButton *next = onboarding_parts::footButton(i18n::tr(QStringLiteral("check_phrase")),
                                                     QStringLiteral("checkPhraseButton"), this);
    connect(next, &QPushButton::clicked, this, [home, this] {
        if (home)
            home->phraseWrittenDown(m_phrase);
    });
    foot->addWidget(next);
    outer->addLayout(foot);
}
