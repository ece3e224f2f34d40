/*
 * Lays out the header, the avatar with the name field, and the foot button, then leaves what
 * follows to the controller: back hands over the phrase and the source, next adds the name. The
 * name is kept nowhere but in the field, which is read when the button is clicked, after
 * WordCapitals has altered the text.
 */
#include "app/modules/home/onboarding/WalletNameDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeParts.h"
#include "core/i18n/AppTranslation.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/Header.h"

using brevane_theme::TextRole;

// Works on the text in place and accepts whatever comes, even an empty name, so it corrects and
// never refuses. "my new wallet" becomes "My New Wallet", while "joe-ann" becomes "Joe-ann" since
// a hyphen is no blank. Each letter is swapped for one letter, so the length and the cursor
// position stay as they are.
QValidator::State WordCapitals::validate(QString &input, int &) const
{
    for (qsizetype i = 0; i < input.size(); ++i)
        if ((i == 0 || input.at(i - 1).isSpace()) && input.at(i).isLower())
            input[i] = input.at(i).toUpper();
    return Acceptable;
}

WalletNameDialog::WalletNameDialog(HomeController *controller, QString phrase, int source, QString avatarSeed,
                                   QWidget *parent)
    : OnboardingCard(0.4, parent), m_controller(controller), m_phrase(std::move(phrase)), m_source(source),
      m_avatarSeed(std::move(avatarSeed))
{
    const auto &t = brevane_theme::theme();
    QPointer<HomeController> home(controller);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, ui::Sizes::hPx(1), 0, ui::Sizes::hPx(2.5));
    outer->setSpacing(ui::Sizes::hPx(2.5));
    outer->addWidget(new ui::Header(this, {.onBack =
                                               [home, this] {
                                                   if (home)
                                                       home->walletNameBack(m_phrase, m_source);
                                               },
                                           .title = i18n::tr(QStringLiteral("name_this_wallet"))}));

    auto *box = new ui::FilledBox(t.colorScheme.surface, 8, this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2), ui::Sizes::hPx(1.5));
    row->setSpacing(ui::Sizes::wPx(2));
    // Created without a parent; setParent below hands it to the box, which then deletes it.
    auto *avatar = new ui::AvatarGenerator(m_avatarSeed, {t.colorScheme.primary, t.colorScheme.onPrimary});
    avatar->setParent(box);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setRoundClip(true);
    // One length, taken from the height scale, serves both sides, so the picture stays square
    // whatever shape the window has.
    const int side = ui::Sizes::hPx(5.5);
    avatar->setFixedSize(side, side);
    row->addWidget(avatar);

    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("walletNameField"));
    m_name->setFrame(false);
    m_name->setPlaceholderText(i18n::tr(QStringLiteral("wallet_name")));
    m_name->setFont(t.text(TextRole::bodyLarge).font());
    m_name->setValidator(new WordCapitals(m_name));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                              .arg(t.colorScheme.onBackground.name()));
    row->addWidget(m_name, 1);
    // The outer layout has no side margins, so the box gets its inset from a row of its own.
    auto *boxRow = new QHBoxLayout();
    boxRow->setContentsMargins(ui::Sizes::wPx(3), 0, ui::Sizes::wPx(3), 0);
    boxRow->addWidget(box);
    outer->addLayout(boxRow);

    auto *foot = new QHBoxLayout();
    foot->setContentsMargins(ui::Sizes::wPx(3), 0, ui::Sizes::wPx(3), 0);
    m_next = onboarding_parts::footButton(i18n::tr(QStringLiteral("next")), QStringLiteral("nextButton"), this);
    // The name as typed, blanks and all.
    connect(m_next, &QPushButton::clicked, this, [home, this] {
        if (home)
            home->walletNameNext(m_phrase, m_name->text(), m_source);
    });
    foot->addWidget(m_next);
    outer->addLayout(foot);
}
