/*
 * Builds the import-token screen and keeps it in step with its controller. The constructor lays
 * the column out once, then calls refresh, which runs again on the controller's `updated` signal
 * and copies the controller's state into the widgets. Input takes the other way: typing, paste and
 * the add button call the controller and leave the widgets to the next refresh. The build methods
 * assign the member widgets that refresh uses without a null check, so they have to run before it.
 */
#include "app/modules/import_token/ImportTokenView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/modules/import_token/ImportTokenController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
// An icon beside a wrapping text or another widget, as the cards show them.
QWidget *iconRow(const SvgGenImage &icon, const QColor &tint, QWidget *body, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::Sizes::wPx(1.5));
    layout->addWidget(icon.svg({.colorFilter = tint, .height = 20, .width = 20}, row), 0, Qt::AlignVCenter);
    // The callers make the body before its row exists, so it has no parent until here; from now on
    // the row owns it and deletes it.
    body->setParent(row);
    // Stretch 1 gives the body the width the icon leaves, and a word-wrapped label breaks its
    // lines to that width.
    layout->addWidget(body, 1, Qt::AlignVCenter);
    return row;
}

// The controller pointer is a parameter, so it lives in the coroutine's own frame: after a
// suspension nothing here reads the view, which may be gone by then.
QCoro::Task<void> addToken(ImportTokenController *controller)
{
    co_await controller->addToken();
}
} // namespace

// The controller is looked up, not owned, and is used at once for the chain's name, so it must be
// findable before the view is made.
ImportTokenView::ImportTokenView() : m_controller(findController<ImportTokenController>())
{
    QWidget *content = screen_parts::middleColumn(this);
    const auto &t = brevane_theme::theme();
    QVBoxLayout *layout = screen_parts::columnLayout(content);
    layout->setSpacing(ui::Sizes::hPx(1.5));
    layout->addWidget(
        screen_parts::chainHeader(i18n::tr(QStringLiteral("import_token")), m_controller->chain().chainName, content));
    layout->addWidget(buildWarningCard(content));
    layout->addWidget(ui::textLabel(i18n::tr(QStringLiteral("token_address")), t.text(TextRole::labelLarge), content));
    layout->addWidget(buildAddressRow(content));
    layout->addWidget(buildStatusCard(content));

    // The details get a container of their own, so refresh can empty and refill its layout without
    // touching the rest of the column.
    m_details = new QWidget(content);
    m_detailsLayout = new QVBoxLayout(m_details);
    m_detailsLayout->setContentsMargins(0, 0, 0, 0);
    m_detailsLayout->setSpacing(ui::Sizes::hPx(1.5));
    layout->addWidget(m_details);
    // Takes up the spare height, which pushes the button added after it to the bottom.
    layout->addStretch(1);

    m_addButton = ui::filledButton(i18n::tr(QStringLiteral("add_token")), t.colorScheme.primary, content);
    m_addButton->setObjectName(QStringLiteral("addTokenButton"));
    // A clicked signal cannot await a task, so the coroutine is started detached. With the view as
    // context object, the connection ends when the view does.
    connect(m_addButton, &QPushButton::clicked, this,
            [this] { async::startDetached(addToken(m_controller), QStringLiteral("Add Token")); });
    layout->addWidget(m_addButton);

    connect(m_controller, &Controller::updated, this, &ImportTokenView::refresh);
    // A signal emitted before the connection is not delivered later, so the state the controller
    // already has is shown by hand once.
    refresh();
}

QWidget *ImportTokenView::buildWarningCard(QWidget *column)
{
    const auto &t = brevane_theme::theme();
    QLabel *text = ui::textLabel(i18n::tr(QStringLiteral("import_token_warning")),
                                 t.text(TextRole::bodySmall).withColor(ui::kWarningColor), nullptr);
    text->setWordWrap(true);
    QWidget *body = iconRow(AssetsImagesGen::exclamationTriangle, ui::kWarningColor, text, nullptr);
    auto *card = new ui::MainCard(body, {.color = ui::kWarningColor, .margin = QMargins()}, column);
    card->setObjectName(QStringLiteral("warningCard"));
    return card;
}

QWidget *ImportTokenView::buildAddressRow(QWidget *column)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(column);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::Sizes::wPx(1));

    m_field = new QLineEdit(row);
    m_field->setObjectName(QStringLiteral("tokenAddressField"));
    m_field->setPlaceholderText(QStringLiteral("0x..."));
    m_field->setFont(t.text(TextRole::bodySmall).withSize(11).withLetterSpacing(0).font()); // a whole address fits
    m_field->setMinimumHeight(ui::Sizes::hPx(4));
    // The four-argument arg fills %1 to %4 in one pass. QColor::name() gives "#rrggbb", so a
    // colour's alpha would not reach the style sheet.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 6px; padding: 0 8px; }"
                                          "QLineEdit:focus { border-color: %4; }")
                               .arg(t.colorScheme.surface.name(), t.colorScheme.onBackground.name(),
                                    t.colorScheme.shadow.name(), t.colorScheme.primary.name()));
    // textEdited fires for the user's edits only, not for setText. With textChanged, the setText
    // in refresh would report the controller's own text back to it.
    connect(m_field, &QLineEdit::textEdited, m_controller, &ImportTokenController::onChangeAddress);
    layout->addWidget(m_field, 1);

    m_paste = new ui::IconButton(AssetsImagesGen::paste.resource(), 22, t.colorScheme.primary, row);
    m_paste->setObjectName(QStringLiteral("pasteButton"));
    connect(m_paste, &QAbstractButton::clicked, this,
            [this] { async::startDetached(m_controller->onPaste(), QStringLiteral("Paste")); });
    layout->addWidget(m_paste);
    return row;
}

QWidget *ImportTokenView::buildStatusCard(QWidget *column)
{
    const auto &t = brevane_theme::theme();
    // Page 0 is the wave dots and page 1 the text. refresh picks the page by these numbers, so the
    // order of the two addWidget calls must stay.
    m_statusBody = new QStackedWidget();
    auto *dots = AssetsImagesGen::waveDot.anim(ui::Sizes::hPx(2.4), {.width = ui::Sizes::hPx(6)}, m_statusBody);
    dots->setObjectName(QStringLiteral("statusDots"));
    // A stacked widget stretches its page over its whole area; the box takes that stretch, and the
    // dots keep their own size at the left.
    auto *dotsBox = new QWidget(m_statusBody);
    auto *dotsLayout = new QHBoxLayout(dotsBox);
    dotsLayout->setContentsMargins(0, 0, 0, 0);
    dotsLayout->addWidget(dots, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_statusBody->addWidget(dotsBox);
    m_statusText = ui::textLabel(QString(), t.text(TextRole::bodySmall).withColor(t.colorScheme.error), m_statusBody);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_statusBody->addWidget(m_statusText);

    QWidget *body = iconRow(AssetsImagesGen::exclamationCircle, t.colorScheme.error, m_statusBody, nullptr);
    m_statusCard = new ui::MainCard(body, {.color = t.colorScheme.error, .margin = QMargins()}, column);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    return m_statusCard;
}

QWidget *ImportTokenView::detailView(const QString &label, const QString &value, bool visible, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(ui::Sizes::hPx(0.4));
    lines->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), box));
    QLabel *valueLabel = ui::textLabel(value, t.text(TextRole::bodyLarge), box);
    valueLabel->setObjectName(QStringLiteral("detailValue"));
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(valueLabel);
    // Setting the visibility on a box without a parent would open it as a window of its own when
    // `visible` is true, so a caller who wants it inside a layout passes the parent.
    box->setVisible(visible);
    return box;
}

// Safe to repeat at any moment, since the widgets are set from the controller's present state and
// not from what they showed before.
void ImportTokenView::refresh()
{
    const auto &t = brevane_theme::theme();
    const ImportTokenController &c = *m_controller;

    // The controller changes the text only on paste; typing is already there.
    if (m_field->text() != c.addressText())
        m_field->setText(c.addressText());

    // Once a valid token is found, paste is switched off and its icon greyed through the tint; it
    // comes back as soon as the token is no longer valid.
    m_paste->setEnabled(!c.isValidToken());
    m_paste->setTint(c.isValidToken() ? t.colorScheme.onSurface : t.colorScheme.primary);

    m_statusCard->setVisible(!c.statusText().isEmpty());
    // A running lookup is told from an error only by its text. Empty status: the card is hidden.
    // kLookupRunning: the card shows page 0, the dots, and the label is emptied. Other text: page
    // 1 shows it.
    const bool running = c.statusText() == ImportTokenController::kLookupRunning;
    m_statusBody->setCurrentIndex(running ? 0 : 1);
    m_statusText->setText(running ? QString() : c.statusText());

    // takeAt hands the item over, and deleting an item does not delete its widget, so both are
    // deleted here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_detailsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // `key` is the translation key of the label, while `name` becomes the object name of the view.
    const struct
    {
        const char *key;
        const char *name;
        QString value;
    } details[] = {
        {"token_name", "tokenName", c.tokenName()},
        {"token_symbol", "tokenSymbol", c.tokenSymbol()},
        {"token_decimal", "tokenDecimal", QString::number(c.tokenDecimal())},
    };
    // The rows are built anew at each refresh, also without a valid token; they are then made
    // hidden.
    for (const auto &d : details) {
        QWidget *view = detailView(i18n::tr(QString::fromLatin1(d.key)), d.value, c.isValidToken(), m_details);
        view->setObjectName(QString::fromLatin1(d.name));
        m_detailsLayout->addWidget(view);
    }
    // Hiding the rows alone would leave an empty container in the column, with the spacing around
    // it.
    m_details->setVisible(c.isValidToken());

    m_addButton->setEnabled(c.isValidToken());
}

void ImportTokenView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field takes the focus at the first show only. Later shows, such as after the window was
    // minimised, leave the focus where the user had put it.
    if (!m_focused) {
        m_focused = true;
        m_field->setFocus();
    }
}
