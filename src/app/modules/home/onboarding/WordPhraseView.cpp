#include "app/modules/home/onboarding/WordPhraseView.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/PastedPhrase.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/SeedPhraseInput.h"
#include "ui/widgets/TextLabel.h"

namespace {
constexpr qreal kCellAspect = 3.2; // width : height
}

WordPhraseView::WordPhraseView(HomeController *controller, int count, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    const bool twelve = count == 12;
    QPointer<HomeController> home(controller);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(0.8));

    m_link = new OnboardingTextLink(
        QString(), nullptr,
        [home, twelve] {
            if (!home)
                return;
            if (!home->importError().isEmpty()) {
                twelve ? home->clearFields() : home->clearFields24();
                return;
            }
            async::startDetached(twelve ? home->pastePhrase() : home->paste24Phrase(), QStringLiteral("Paste Phrase"));
        },
        this);
    column->addWidget(m_link, 0, Qt::AlignRight);

    m_error = ui::textLabel(QString(), t.text(brevane_theme::TextRole::bodySmall).withColor(t.colorScheme.error), this);
    m_error->setObjectName(QStringLiteral("importError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_grid = new QWidget();
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, ui::Sizes::wPx(1), 0);
    grid->setHorizontalSpacing(ui::Sizes::wPx(1.5));
    grid->setVerticalSpacing(0);
    for (int i = 0; i < count; ++i) {
        ui::SeedPhraseInput::Config config;
        config.label = QString::number(i + 1) + QLatin1Char('.');
        config.textInputAction = i + 1 < count ? ui::TextInputAction::next : ui::TextInputAction::done;
        config.onConfirm = [home] {
            if (home)
                home->confirmAction();
        };
        // A space moves on to the next box, as Tab does (its word chosen,
        // so typing goes on over it); in the last box it does nothing.
        config.onBlank = [this, i] {
            if (i + 1 >= m_fields.size())
                return;
            ui::SeedPhraseInput *next = m_fields[i + 1];
            if (auto *scroll = findChild<QScrollArea *>())
                scroll->ensureWidgetVisible(next);
            next->lineEdit()->setFocus(Qt::TabFocusReason);
        };
        // A phrase pasted into any box fills the tab's boxes, as "Paste All"
        // does; a single word is pasted into the box, filtered as typed.
        config.onPaste = [home, twelve](const QString &text) {
            if (!onboarding_phrase::holdsSeveralWords(text))
                return false;
            if (home)
                home->pasteText(twelve, text);
            return true;
        };
        // Enter and a picked suggestion keep the focus in the field.
        auto self = std::make_shared<QPointer<ui::SeedPhraseInput>>();
        config.onNext = [home, self] {
            if (*self)
                (*self)->lineEdit()->setFocus(Qt::OtherFocusReason);
            if (home)
                home->update();
        };
        auto *cell = new QWidget(m_grid);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto *field = new ui::SeedPhraseInput(config, cell);
        *self = field;
        cellLayout->addWidget(field, 0, Qt::AlignVCenter);
        connect(field->lineEdit(), &QLineEdit::textChanged, this, [this, home, twelve, i, field](const QString &text) {
            if (home)
                home->setImportWord(twelve, i, text);
            // A marked word is checked again as it is edited, so a word
            // typed right loses its mark at once.
            if (field->hasError())
                (void)field->validate(); // the mark is what counts here
            emit wordChecked();
        });
        field->lineEdit()->installEventFilter(this);
        m_cells << cell;
        m_fields << field;
        grid->addWidget(cell, i / 2, i % 2);
    }
    column->addWidget(onboarding_parts::scrollColumn(m_grid, this), 1);
    m_grid->installEventFilter(this);
}

bool WordPhraseView::refresh(bool validate)
{
    if (!m_controller)
        return false;
    const QStringList &words = m_controller->importWords(isTwelve());
    const QString &error = m_controller->importError();
    for (int i = 0; i < m_fields.size(); ++i)
        if (i < words.size() && m_fields[i]->text() != words[i])
            m_fields[i]->setText(words[i]);
    m_link->setText(i18n::tr(error.isEmpty() ? QStringLiteral("paste_all") : QStringLiteral("clear_all")));
    m_link->setObjectName(error.isEmpty() ? QStringLiteral("pasteAll") : QStringLiteral("clearAll"));
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());

    bool valid = true;
    for (ui::SeedPhraseInput *field : std::as_const(m_fields)) {
        if (validate)
            valid = field->validate() && valid;
        else
            field->reset();
    }
    return validate && valid;
}

bool WordPhraseView::eventFilter(QObject *watched, QEvent *event)
{
    // A field left (by Tab or the mouse) is checked and marked.
    if (event->type() == QEvent::FocusOut)
        for (ui::SeedPhraseInput *field : std::as_const(m_fields))
            if (field->lineEdit() == watched && isVisible()) {
                (void)field->validate(); // the mark is what counts here
                emit wordChecked();
            }
    if (watched == m_grid && event->type() == QEvent::Resize) {
        // Two cells per row, each 3.2 times as wide as high.
        const auto *grid = static_cast<QGridLayout *>(m_grid->layout());
        const int cellWidth = (m_grid->width() - grid->contentsMargins().right() - grid->horizontalSpacing()) / 2;
        const int cellHeight = std::max(1, qRound(cellWidth / kCellAspect));
        for (QWidget *cell : std::as_const(m_cells))
            cell->setFixedHeight(cellHeight);
    }
    return QWidget::eventFilter(watched, event);
}
