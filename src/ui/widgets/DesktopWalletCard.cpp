/*
 * Builds the wallet card as one body split into a left column of text and an empty right part that
 * only reserves room for the disc. The disc is a child of the body outside its layout; an event
 * filter on the right part moves it whenever that part moves or resizes. While painting, the disc
 * asks the card for its angle, which is computed from the clock's value, so no angle is stored.
 * New balances go through balanceParts() to the balance widget, which fits its font again at the
 * next paint.
 */
#include "ui/widgets/DesktopWalletCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/ShownClock.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/theme/ThemeUtils.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
using brevane_theme::TextRole;

// Read once in the card's constructor, so a change does not reach cards that already exist.
std::optional<int> &turnOverride()
{
    static std::optional<int> ms;
    return ms;
}

// Line height of the label rows, as a factor of the font size.
qreal rowLineHeight()
{
    return Sizes::w(0.11);
}

// "address 0x985...eda94": the label, then the value in a padded box.
QWidget *labelRow(const QString &label, const QString &value, const QString &valueName, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    const auto style = t.text(TextRole::labelSmall);
    // Rounded up so that a fraction of a pixel is not lost: 15.6 becomes 16, and both labels are
    // then 20 high. The added 4 px are the value's margins of 2 above and below.
    const int line = qCeil(style.pixelSize * rowLineHeight());
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *name = textLabel(label, style, row);
    name->setFixedHeight(line + 4);
    auto *text = textLabel(value, style.withColor(t.colorScheme.onSurface), row);
    text->setObjectName(valueName);
    text->setContentsMargins(4, 2, 4, 2);
    text->setFixedHeight(line + 4);
    // An ignored width hint keeps a long value from widening the card; the value takes what the
    // label leaves.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(name);
    layout->addWidget(text, 1);
    return row;
}

// The balance in one line: the whole part large, the fraction small, the
// font shrinking in steps of 1 (to 10) until it fits.
class BalanceText : public QWidget
{
public:
    BalanceText(WalletCardBalance parts, QWidget *parent) : QWidget(parent), m_parts(std::move(parts))
    {
        // setBalance() and balanceText() find this widget by this name and cast it without a
        // check, so no other child of the card may carry it.
        setObjectName(QStringLiteral("balance"));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Taken from the full size, so the row keeps its height when the font shrinks.
        setFixedHeight(wholeStyle().pixelSize + 4);
    }

    QString text() const { return m_parts.whole + m_parts.fraction; }
    void setParts(WalletCardBalance parts)
    {
        m_parts = std::move(parts);
        updateGeometry();
        update();
    }
    // The size of the whole part that fits `width`.
    int fittedSize(int width) const
    {
        // Returns the first size that fits. If the text is 130, 124 and 118 wide at sizes 22, 21
        // and 20, a width of 120 gives 20. The smallest size is returned unmeasured, so a very
        // long balance can still run past the edge.
        const int full = wholeStyle().pixelSize;
        for (int size = full; size > kMinSize; --size)
            if (textWidth(size) <= width)
                return size;
        return kMinSize;
    }

    QSize sizeHint() const override { return {qCeil(textWidth(wholeStyle().pixelSize)), height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const int size = fittedSize(width());
        const QFont whole = wholeFont(size);
        const QFont fraction = fractionFont(size);
        // Both parts stand on this one baseline. In a box 30 high with capitals of 16 it lies at
        // 23, which leaves 7 px above and below them.
        const QFontMetricsF fm(whole);
        // Capitals centred in the box.
        const qreal baseline = (height() + fm.capHeight()) / 2;
        // This pen serves both parts: the fraction takes its font from its own style but not its
        // colour.
        p.setPen(brevane_theme::theme().text(TextRole::titleLarge).color);
        p.setFont(whole);
        p.drawText(QPointF(0, baseline), m_parts.whole);
        p.setFont(fraction);
        p.drawText(QPointF(fm.horizontalAdvance(m_parts.whole), baseline), m_parts.fraction);
    }

private:
    static constexpr int kMinSize = 10;

    static brevane_theme::TextStyle wholeStyle()
    {
        return brevane_theme::theme().text(TextRole::titleLarge).withLetterSpacing(0.1);
    }
    static brevane_theme::TextStyle fractionStyle()
    {
        return brevane_theme::theme().text(TextRole::bodySmall).withLetterSpacing(0.1);
    }
    // Both parts scale together with the whole part's size.
    static QFont wholeFont(int size) { return wholeStyle().withSize(size).font(); }
    static QFont fractionFont(int size)
    {
        // With a full size of 20, a whole part at 10 gives a scale of 0.5 and a 12 px fraction
        // becomes 6. The lower bound of 1 is there because a font's pixel size must be above zero.
        const qreal scale = qreal(size) / wholeStyle().pixelSize;
        return fractionStyle().withSize(std::max(1, qRound(fractionStyle().pixelSize * scale))).font();
    }
    // Adds the two advances just as paintEvent() places them, the fraction starting where the
    // whole part ends.
    qreal textWidth(int size) const
    {
        return QFontMetricsF(wholeFont(size)).horizontalAdvance(m_parts.whole)
               + QFontMetricsF(fractionFont(size)).horizontalAdvance(m_parts.fraction);
    }

    WalletCardBalance m_parts;
};

// The turning disc: the slider picture about its centre, clipped to the
// card's body.
class Disc : public QWidget
{
public:
    Disc(QWidget *body, const DesktopWalletCard *card) : QWidget(body), m_card(card)
    {
        // The disc reaches beyond the right part, so mouse events must pass through it to what
        // lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int side = std::min({qRound(Sizes::h(50)), width(), height()});
        if (side <= 0)
            return;
        // Smooth scaling at each step of the turn would be costly, so the result is kept until its
        // width in device pixels changes: a side of 300 at a ratio of 1.5 needs 450.
        if (m_picture.width() != qRound(side * devicePixelRatioF())) {
            m_picture = AssetsImagesGen::slider.pixmap().scaled(QSize(side, side) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation);
            m_picture.setDevicePixelRatio(devicePixelRatioF());
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath body;
        // The body's rectangle in the disc's own coordinates: for a disc at (340, -10) it starts
        // at (-340, 10). This works because the disc is a direct child of the body.
        const QRectF bodyRect = QRectF(parentWidget()->rect()).translated(-pos());
        body.addRoundedRect(bodyRect, 9, 9);
        // Set before the painter is moved and turned; set afterwards, the clip would turn with the
        // picture.
        p.setClipPath(body);
        p.translate(QRectF(rect()).center());
        p.rotate(qRadiansToDegrees(m_card->angle()));
        p.drawPixmap(QPointF(-side / 2.0, -side / 2.0), m_picture);
    }

private:
    const DesktopWalletCard *m_card;
    QPixmap m_picture;
};

// Keeps the disc on the right part: from its left edge to 100 px past its
// right edge, 10 px above and below it.
class DiscPlacer : public QObject
{
public:
    DiscPlacer(QWidget *rightPart, QWidget *disc) : QObject(rightPart), m_right(rightPart), m_disc(disc)
    {
        rightPart->installEventFilter(this);
    }

protected:
    // The right part and the disc share a parent, so the geometry can be used as it is. A part at
    // (340, 0) of 120 x 100 puts the disc at (340, -10) with 220 x 120. Lowering it keeps it
    // behind the text, and returning false lets the part handle the event itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_right && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
            m_disc->setGeometry(m_right->geometry().adjusted(0, -10, 100, 10));
            m_disc->lower();
        }
        return false;
    }

private:
    QWidget *m_right;
    QWidget *m_disc;
};
} // namespace

// Digits are cut, not rounded: "12.56789" gives "$12" and ".5678". An empty text gives "$" alone,
// and a text starting with a minus sign counts as words, so it gets no "$".
WalletCardBalance DesktopWalletCard::balanceParts(const QString &balance)
{
    // Words in place of an amount (one not read yet) stand as they are.
    if (!balance.isEmpty() && !balance.front().isDigit())
        return {balance, {}};
    const QStringList pieces = balance.split(QLatin1Char('.'));
    WalletCardBalance parts{QStringLiteral("$") + pieces.first(), {}};
    if (pieces.size() > 1)
        parts.fraction = QStringLiteral(".") + pieces.last().left(4);
    return parts;
}

DesktopWalletCard::DesktopWalletCard(const QString &name, const QString &balance, const QString &address,
                                     const QString &publicKey, bool showPublicKey, bool showBalance, QMargins margin,
                                     QWidget *parent)
    : MainCard(nullptr, {.color = std::nullopt, .margin = margin, .padding = QMargins()}, parent)
{
    const auto &t = brevane_theme::theme();
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(body);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(Sizes::wPx(4), Sizes::hPx(1), Sizes::wPx(2), Sizes::hPx(1));
    column->setSpacing(0);
    auto *nameLabel = textLabel(name, t.primaryTextTheme[TextRole::labelLarge], left);
    nameLabel->setObjectName(QStringLiteral("walletName"));
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(nameLabel);
    column->addWidget(
        labelRow(QStringLiteral("address"), brevane_theme::Utils::shortForm(address), QStringLiteral("addressValue"), left));
    if (showPublicKey)
        column->addWidget(labelRow(QStringLiteral("Public Key"), brevane_theme::Utils::shortForm(publicKey),
                                   QStringLiteral("publicKeyValue"), left));
    // Takes the spare height, so the balance stays at the bottom with or without the public key
    // row.
    column->addStretch(1);
    // Without this widget setBalance() does nothing and balanceText() returns an empty string.
    if (showBalance)
        column->addWidget(new BalanceText(balanceParts(balance), left));

    auto *right = new QWidget(body);
    // Shares of 17 and 6: a body 460 wide gives 340 to the text and 120 to the right part.
    row->addWidget(left, 17);
    row->addWidget(right, 6);

    m_disc = new Disc(body, this);
    // Installed before the body is laid out, so the right part's first resize already places the
    // disc. The right part owns the placer.
    new DiscPlacer(right, m_disc);
    m_clock = new ShownClock(m_disc, turnOverride().value_or(kTurnMs), true);
    layout()->addWidget(body);
}

void DesktopWalletCard::setBalance(const QString &balance)
{
    if (auto *text = findChild<QWidget *>(QStringLiteral("balance")))
        static_cast<BalanceText *>(text)->setParts(balanceParts(balance));
}

QString DesktopWalletCard::balanceText() const
{
    auto *text = findChild<QWidget *>(QStringLiteral("balance"));
    return text ? static_cast<BalanceText *>(text)->text() : QString();
}

void DesktopWalletCard::startAnimation()
{
    m_clock->resume();
}

void DesktopWalletCard::stopAnimation()
{
    m_clock->pause();
}

bool DesktopWalletCard::isTurning() const
{
    return m_clock->isRunning();
}

qreal DesktopWalletCard::angle() const
{
    // A clock value of 0.25 gives 1.570796, a quarter turn.
    return m_clock->value() * kFullTurn;
}

QRect DesktopWalletCard::discRect() const
{
    // Mapped through the body, since the disc's own position is relative to that and not to the
    // card.
    return QRect(m_disc->mapTo(this, QPoint(0, 0)), m_disc->size());
}

void DesktopWalletCard::setTurnMsOverride(std::optional<int> ms)
{
    turnOverride() = ms;
}

} // namespace ui
