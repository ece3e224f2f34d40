/*
 * Shows one transaction in a dialog: a header over a scrolling body of three cards and, when there
 * is a link, an explorer row. refresh gets a new TransactionDetail from the controller, adds the
 * waiting and off-chain words, and compares it with the one shown last. It then leaves the body
 * alone, changes only the text of m_word, or has buildBody make a new body. Calls to refresh come
 * from the controller, from eth::FollowWords and from a timer that runs only while there is a last
 * word. Prices are read once, at construction, and reused by each refresh.
 */
#include "app/modules/home/detail/TransactionDetailView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/detail/OffChainWord.h"
#include "core/eth/FollowWord.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;

brevane_theme::TextStyle labelStyle()
{
    const auto &t = brevane_theme::theme();
    return t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface);
}

brevane_theme::TextStyle valueStyle()
{
    return brevane_theme::theme().text(TextRole::bodySmall);
}

// A card of rows, each a label on the left and its value on the right.
class DetailCard
{
public:
    // A builder meant to live only as long as the function that fills it: the widgets it makes
    // outlive it. Value widgets take body() as their parent.
    explicit DetailCard(QWidget *parent) : m_body(new QWidget), m_parent(parent)
    {
        m_rows = new QVBoxLayout(m_body);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(ui::Sizes::hPx(1.2));
    }

    // The value column of a new row labelled `label`, lines stacked and
    // right-aligned.
    QVBoxLayout *row(const QString &label)
    {
        auto *line = new QHBoxLayout();
        line->setSpacing(ui::Sizes::wPx(2));
        // Aligned to the top so that the label stands beside the first line when a row has two, as
        // an amount with its dollar value does.
        line->addWidget(ui::textLabel(label, labelStyle(), m_body), 0, Qt::AlignTop);
        line->addStretch(1);
        auto *values = new QVBoxLayout();
        values->setSpacing(ui::Sizes::hPx(0.3));
        line->addLayout(values);
        m_rows->addLayout(line);
        return values;
    }

    // A line as wide as the card, with no label.
    void line(QWidget *value) { m_rows->addWidget(value); }

    // A row of `value` under its label, as wide as the card: for a text
    // too long for the value column.
    void block(const QString &label, QWidget *value)
    {
        auto *column = new QVBoxLayout();
        column->setSpacing(ui::Sizes::hPx(0.5));
        column->addWidget(ui::textLabel(label, labelStyle(), m_body));
        column->addWidget(value);
        m_rows->addLayout(column);
    }

    QWidget *body() const { return m_body; }
    // Puts the filled body into a new MainCard under the parent given at construction. Each call
    // makes another card around the same body, so it is called once, after the rows are added.
    ui::MainCard *card() const { return new ui::MainCard(m_body, {.margin = QMargins()}, m_parent); }

private:
    QWidget *m_body;
    QWidget *m_parent;
    QVBoxLayout *m_rows;
};

// Widgets side by side, right-aligned, as one line of a value column.
void addLine(QVBoxLayout *values, std::initializer_list<QWidget *> widgets)
{
    auto *line = new QHBoxLayout();
    line->setSpacing(ui::Sizes::wPx(0.8));
    line->addStretch(1);
    for (QWidget *widget : widgets) {
        // Maximum keeps a widget from growing past its size hint, so the stretch before it takes
        // the spare width and the widgets stay at the right edge.
        widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        line->addWidget(widget, 0, Qt::AlignVCenter);
    }
    values->addLayout(line);
}

// Returns the label it names, so that a label can be made and named inside the list passed to
// addLine.
QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

// A row of an amount with its ticker, and its dollar value under it; the
// parts are named `name` + "Value", "Ticker" and "Fiat".
void addAmount(DetailCard &card, const QString &labelKey, const QString &name, const QString &amount, const QString &ticker,
               const QString &fiat)
{
    QVBoxLayout *values = card.row(i18n::tr(labelKey));
    auto *value = ui::CUtil::amountValueText(card.body(), amount);
    value->setObjectName(name + QStringLiteral("Value"));
    addLine(values, {value, named(ui::textLabel(ticker, valueStyle(), card.body()), name + QStringLiteral("Ticker"))});
    auto *inDollars = ui::CUtil::fiatAmountValueText(card.body(), QStringLiteral("$"), fiat);
    inDollars->setObjectName(name + QStringLiteral("Fiat"));
    addLine(values, {inDollars});
}

// The button is its own connection context: the handler goes with it when refresh replaces the
// body.
ui::IconButton *copyIcon(const QString &name, std::function<void()> onTap, QWidget *parent)
{
    auto *button = new ui::IconButton(AssetsImagesGen::copy.resource(), 14, brevane_theme::theme().colorScheme.onBackground,
                                      parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(onTap));
    return button;
}
} // namespace

TransactionDetailView::TransactionDetailView(HomeController *controller, QWidget *context, TransactionModel trx,
                                             TrXType type, QWidget *parent)
    : ui::DialogCard(parent), m_controller(controller), m_context(context), m_trx(std::move(trx)), m_type(type),
      m_prices(controller->detailPrices())
{
    setObjectName(QStringLiteral("transactionDetail"));
    setFixedWidth(qRound(ui::Sizes::recorded().width() * 0.6)); // 60 % of the window's width
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.5), ui::Sizes::wPx(2), ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1));
    m_header = new ui::Header(this, {.onBack = orCloseLayer({}), .title = i18n::tr(QStringLiteral("trx_detail"))});
    column->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. With the horizontal bar off, this is what makes long
    // texts wrap instead of running out of sight.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Together with the transparent style above and the unfilled body, this lets the dialog's own
    // background show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    connect(controller, &HomeController::updated, this, &TransactionDetailView::refresh);
    // A pending transaction's last word, or that of one it waits behind: a
    // new answer, or its end.
    connect(&eth::FollowWords::instance(), &eth::FollowWords::changed, this, &TransactionDetailView::refresh);
    // "sent again in 40 s" counts down while it is shown.
    m_tick.setInterval(std::chrono::seconds(1));
    // The timer is only wired here; refresh starts it when there is a last word and stops it when
    // there is none.
    connect(&m_tick, &QTimer::timeout, this, &TransactionDetailView::refresh);
    refresh();
}

QSize TransactionDetailView::sizeHint() const
{
    // Tall enough for the whole body; the overlay caps it at the window.
    const QMargins m = layout()->contentsMargins();
    const int body = m_scroll->widget() ? m_scroll->widget()->sizeHint().height() : 0;
    // The header, the body and the gap between them, plus the margins. With margins of 4 and 16, a
    // header of 40, a gap of 8 and a body of 300 the height is 368; before a body exists it counts
    // as 0.
    return {width(), m.top() + m_header->sizeHint().height() + layout()->spacing() + body + m.bottom()};
}

void TransactionDetailView::refresh()
{
    // Without a controller no new detail can be worked out, and the body shown last stays as it
    // is.
    if (!m_controller)
        return;
    home_detail::TransactionDetail detail = m_controller->transactionDetail(m_trx, m_type, m_prices);
    // Needs the detail from the line above, since addLastWord reads the row's status and hash from
    // it.
    home_detail::addLastWord(detail, flows::waitsOf(m_trx.hash), std::chrono::steady_clock::now());
    detail.offChain = home_detail::offChainWord(m_trx.hash);
    // Settled before the early returns below. A running timer is not started again, because
    // start() would begin its second anew and frequent refreshes could keep putting off the tick.
    if (detail.lastWord.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
    // m_built makes the first call build a body whatever the detail holds, as m_detail is not yet
    // one that was shown.
    if (m_built && detail == m_detail)
        return;
    // Only the word's text moved on (the countdown): the body stays.
    home_detail::TransactionDetail sameButWord = detail;
    // Giving the copy the old word takes that field out of the comparison, so equality means that
    // nothing else changed. When "40 s" becomes "39 s" only the label gets new text; if the status
    // changed as well, the body is made again.
    sameButWord.lastWord = m_detail.lastWord;
    // The label must exist and still have words to show: a last word that appears or ends adds or
    // removes a line, which takes a new body.
    if (m_built && m_word && !detail.lastWord.isEmpty() && sameButWord == m_detail) {
        m_detail = detail;
        m_word->setText(detail.lastWord);
        return;
    }
    m_built = true;
    m_detail = detail;
    // Built before the old body is given up, so m_word already points into the new body, or is
    // null, when the old labels go.
    QWidget *body = buildBody(detail);
    // setWidget deletes at once a body the scroll area still holds. Taking it out first lets
    // deleteLater do so after the current event is handled.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(body);
}

// The returned body has no parent; refresh hands it to the scroll area, which then owns it.
// Besides building, this sets m_word, the one label that refresh changes in place.
QWidget *TransactionDetailView::buildBody(const home_detail::TransactionDetail &detail)
{
    const auto &t = brevane_theme::theme();
    const home_rows::TransactionRow &row = detail.row;
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1.5));

    column->addWidget(named(ui::textLabel(row.kind(), t.text(TextRole::titleMedium), body), QStringLiteral("trxType")));

    DetailCard summary(body);
    addLine(summary.row(i18n::tr(QStringLiteral("status"))),
            {named(ui::textLabel(row.statusText(), valueStyle().withColor(row.statusColor()), summary.body()),
                   QStringLiteral("statusValue"))});
    // Cleared first, so that without a last word it does not keep pointing at a label of the body
    // being replaced.
    m_word = nullptr;
    if (!detail.lastWord.isEmpty()) {
        // The node's own words in it: plain text (textLabel), wrapped.
        m_word = named(ui::textLabel(detail.lastWord, valueStyle(), summary.body()), QStringLiteral("lastWord"));
        m_word->setWordWrap(true);
        summary.line(m_word);
    }
    if (!detail.offChain.isEmpty()) {
        QLabel *offChain = named(ui::textLabel(detail.offChain, valueStyle(), summary.body()), QStringLiteral("offChain"));
        offChain->setWordWrap(true);
        summary.line(offChain);
    }
    addAmount(summary, QStringLiteral("amount"), QStringLiteral("amount"), row.amount, row.ticker, row.fiatValue);
    if (!detail.fee.isEmpty()) // none when no fee was paid
        addAmount(summary, QStringLiteral("network_fee"), QStringLiteral("fee"), detail.fee, detail.feeTicker,
                  detail.feeFiat);
    addLine(summary.row(i18n::tr(QStringLiteral("time"))),
            {named(ui::textLabel(row.time, valueStyle(), summary.body()), QStringLiteral("timeValue"))});
    column->addWidget(summary.card());

    // A copy, because `detail` belongs to the caller and is gone by the time a copy button is
    // clicked. The handlers below capture it by value for the same reason.
    const TransactionModel trx = row.trx;
    const QString addressCopied = QStringLiteral("Address copied to clipboard");
    DetailCard addresses(body);
    // The row shows the shortened address, but the button copies the whole one from the
    // transaction.
    addLine(
        addresses.row(i18n::tr(QStringLiteral("from_address"))),
        {named(ui::textLabel(detail.fromShort, valueStyle(), addresses.body()), QStringLiteral("fromValue")),
         copyIcon(
             QStringLiteral("copyFrom"), [this, trx, addressCopied] { copy(trx.from, addressCopied); }, addresses.body())});
    addLine(addresses.row(i18n::tr(QStringLiteral("to_address"))),
            {named(ui::textLabel(detail.toShort, valueStyle(), addresses.body()), QStringLiteral("toValue")),
             copyIcon(
                 QStringLiteral("copyTo"), [this, trx, addressCopied] { copy(trx.to, addressCopied); }, addresses.body())});
    column->addWidget(addresses.card());

    DetailCard ids(body);
    // A refused send has its message in `reason` and an empty hashShort, so the two branches never
    // show the same text twice.
    if (detail.refused) {
        // The node's message, whole, where a sent transaction has its hash.
        QLabel *reason = named(ui::textLabel(detail.reason, valueStyle(), ids.body()), QStringLiteral("failureReason"));
        reason->setWordWrap(true);
        // This text has no copy button, so it can be selected with the mouse instead.
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Uses block and not row because the message can be long and needs the card's full width
        // to wrap in.
        ids.block(kFailureReason, reason);
    } else {
        QVBoxLayout *hash = ids.row(QStringLiteral("Trx Hash"));
        QLabel *hashValue = named(ui::textLabel(detail.hashShort, valueStyle(), ids.body()), QStringLiteral("hashValue"));
        // With no short form to show, the value stays blank and gets no copy button.
        if (detail.hashShort.isEmpty())
            addLine(hash, {hashValue});
        else
            addLine(hash,
                    {hashValue, copyIcon(
                                    QStringLiteral("copyHash"),
                                    [this, trx] { copy(trx.hash, QStringLiteral("Transaction hash copied to clipboard")); },
                                    ids.body())});
    }
    if (!detail.nonce.isEmpty()) // none for a row never signed
        addLine(ids.row(i18n::tr(QStringLiteral("nonce"))),
                {named(ui::textLabel(detail.nonce, valueStyle(), ids.body()), QStringLiteral("nonceValue"))});
    column->addWidget(ids.card());

    if (!row.explorerUrl.isEmpty()) {
        // Copied for the tap handler, since `row` is only a reference into `detail`. openLinks is
        // static, so the handler needs nothing else from the dialog.
        const QString link = row.explorerUrl;
        auto *explorer = new ui::TapArea([link] { HomeController::openLinks(link); }, body);
        explorer->setObjectName(QStringLiteral("explorerRow"));
        explorer->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(explorer);
        line->setContentsMargins(ui::Sizes::wPx(1), ui::Sizes::hPx(0.8), ui::Sizes::wPx(1), ui::Sizes::hPx(0.8));
        line->addWidget(ui::textLabel(i18n::tr(QStringLiteral("view_on_explorer")),
                                      t.text(TextRole::bodyMedium).withColor(t.colorScheme.primary), explorer));
        line->addStretch(1);
        line->addWidget(
            AssetsImagesGen::arrowNext.svg({.colorFilter = t.colorScheme.primary, .height = 14, .width = 14}, explorer));
        column->addWidget(explorer);
    }
    // Takes the spare height when the viewport is taller than the body, so the cards stay together
    // at the top.
    column->addStretch(1);
    return body;
}

// Puts the full text on the clipboard, then confirms it with a toast on the context widget given
// at construction, not on the dialog.
void TransactionDetailView::copy(const QString &text, const QString &toast) const
{
    ui::CUtil::copyValue(text);
    BrevaneToast::show(m_context, toast);
}
