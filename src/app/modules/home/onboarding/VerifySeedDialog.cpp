/*
 * Builds nine fixed tiles once and afterwards only refills them: the controller's `updated` signal
 * runs refresh, which takes the question number and the tile list from it. A tap goes the other
 * way, handing the controller the phrase, the tile's word and its index. The dialog itself judges
 * no answer.
 */
#include "app/modules/home/onboarding/VerifySeedDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/AskWordWidget.h"
#include "core/i18n/AppTranslation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

VerifySeedDialog::VerifySeedDialog(HomeController *controller, QString phrase, QWidget *parent)
    : OnboardingCard(0.42, parent), m_controller(controller), m_phrase(std::move(phrase))
{
    // Guarded pointer: a tap or a back step after the controller is gone does nothing instead of
    // using a dead object.
    QPointer<HomeController> home(controller);
    auto back = [home, this] {
        if (home)
            home->verifyBack(m_phrase);
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, ui::Sizes::hPx(1), 0, ui::Sizes::hPx(2.5));
    outer->setSpacing(ui::Sizes::hPx(2));
    outer->addWidget(new ui::Header(this, {.onBack = back, .title = i18n::tr(QStringLiteral("check_phrase_header"))}));

    auto *body = new QWidget(this);
    QVBoxLayout *column = onboarding_parts::pageColumn(body);
    column->setSpacing(ui::Sizes::hPx(2.5));
    m_question = ui::textLabel(QString(), brevane_theme::theme().text(TextRole::titleMedium), body);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setAlignment(Qt::AlignCenter);
    column->addWidget(m_question);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(ui::Sizes::wPx(1.5));
    grid->setVerticalSpacing(ui::Sizes::hPx(1.2));
    for (int i = 0; i < onboarding_tiles::kMaxTiles; ++i) {
        auto *tile = new AskWordWidget({}, body);
        // The word is read at the moment of the tap, so the handler set once here stays right
        // after refresh has put other words on the tiles.
        tile->setOnTap([home, this, tile, i] {
            if (home)
                home->verify(m_phrase, tile->word(), i);
        });
        tile->setObjectName(QStringLiteral("tile%1").arg(i));
        // A phrase with fewer distinct words has fewer tiles; the grid keeps its shape.
        QSizePolicy keep = tile->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        tile->setSizePolicy(keep);
        m_tiles << tile;
        // Three to a row: tile 5 lands in row 1, column 2.
        grid->addWidget(tile, i / 3, i % 3);
    }
    column->addLayout(grid);

    auto *forget = new OnboardingTextLink(i18n::tr(QStringLiteral("forget_word")), nullptr, back, body);
    forget->setObjectName(QStringLiteral("forgetWords"));
    column->addWidget(forget, 0, Qt::AlignHCenter);
    outer->addWidget(body);

    connect(controller, &HomeController::updated, this, &VerifySeedDialog::refresh);
    // The signal only reports later changes, so the first question and words are drawn by hand.
    refresh();
}

QString VerifySeedDialog::question() const
{
    return m_question->text();
}

void VerifySeedDialog::refresh()
{
    if (!m_controller)
        return;
    m_question->setText(
        i18n::tr(QStringLiteral("what_word"), {{QStringLiteral("num"), QString::number(m_controller->verifyWordNumber())}}));
    const QList<onboarding_tiles::VerifyTile> &tiles = m_controller->verifyTiles();
    // With seven entries tiles 7 and 8 are hidden; the bounds test also keeps the list from being
    // read past its end.
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setVisible(i < tiles.size());
        if (i < tiles.size())
            m_tiles[i]->setWord(tiles[i].word, tiles[i].status);
    }
}
