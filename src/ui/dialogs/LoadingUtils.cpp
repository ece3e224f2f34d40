/*
 * Each opener hands pushLoading a function that makes its dialog body, and gets back the overlay
 * entry of the new loading layer, or null without a window. The plain body is a fixed round box
 * with the moving dots; the notice body puts that box above a card of text. As the texts can
 * change while the dialog is open, the notice body measures itself again through fit() when they
 * do.
 */
#include "ui/dialogs/LoadingUtils.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/common/Log.h"
#include "ui/dialogs/Flickr.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

LoadingUtils loadingUtils;

namespace ui {

namespace {
constexpr int kBoxSide = 84;
// Centred in the 84 px box, the dots' 40 px square leaves 22 px on each side.
constexpr int kDotsSide = 40;
} // namespace

CustomLoadingDialog::CustomLoadingDialog(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Flickr(kDotsSide, this), 0, Qt::AlignCenter);
    setFixedSize(sizeHint());
}

QSize CustomLoadingDialog::sizeHint() const
{
    return {kBoxSide, kBoxSide};
}

void CustomLoadingDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    // The box is fixed at equal width and height, so the ellipse is a circle.
    p.drawEllipse(rect());
}

NoticeLoadingDialog::NoticeLoadingDialog(const QString &notice, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("noticeLoading"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Sizes::hPx(1.5));
    column->addWidget(new CustomLoadingDialog(this), 0, Qt::AlignHCenter);
    const auto &t = brevane_theme::theme();
    using brevane_theme::TextRole;
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("noticeCard"));
    // The selector names this one widget; a bare style would also give the labels inside the
    // background and rounded corners.
    m_card->setStyleSheet(
        QStringLiteral("QWidget#noticeCard { background: %1; border-radius: 12px; }").arg(t.colorScheme.surface.name()));
    auto *inCard = new QVBoxLayout(m_card);
    inCard->setContentsMargins(Sizes::wPx(2), Sizes::hPx(1.5), Sizes::wPx(2), Sizes::hPx(1.5));
    inCard->setSpacing(Sizes::hPx(0.8));
    // Created empty so that the first real notice differs from it and setNotice goes on to
    // measure.
    m_notice = textLabel(QString(), t.text(TextRole::bodyMedium), m_card);
    m_notice->setObjectName(QStringLiteral("loadingNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    inCard->addWidget(m_notice);
    m_hint = noteLabel(t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), QStringLiteral("loadingHint"),
                       m_card);
    inCard->addWidget(m_hint);
    column->addWidget(m_card);
    // Must come last: fit() reads the card, the hint and both layouts.
    setNotice(notice);
}

void NoticeLoadingDialog::setNotice(const QString &notice)
{
    // An unchanged text needs no new measurement, so repeated status updates cost little.
    if (notice == m_notice->text())
        return;
    m_notice->setText(notice);
    fit();
}

void NoticeLoadingDialog::setHint(const QString &hint)
{
    if (showNote(m_hint, hint))
        fit();
}

void NoticeLoadingDialog::fit()
{
    // Two fifths of the window's width, as tall as the notice (and hint) need.
    const int width = qRound(Sizes::recorded().width() * 0.4);
    const QMargins m = m_card->layout()->contentsMargins();
    // For a 1000 px window the card is 400 px wide; with side margins of 10 px the text wraps at
    // 380 px.
    const int inner = width - m.left() - m.right();
    int textHeight = m_notice->heightForWidth(inner);
    // isVisibleTo, not isVisible: the dialog is also measured before it is on screen, when
    // isVisible is false for every child and the hint's height would be left out.
    if (m_hint->isVisibleTo(this))
        textHeight += m_card->layout()->spacing() + m_hint->heightForWidth(inner);
    const int cardHeight = m.top() + textHeight + m.bottom();
    m_card->setFixedSize(width, cardHeight);
    // The total is the dots' box, the column's gap and the card: 84 + 12 + 81 gives 177 px.
    setFixedSize(width, kBoxSide + layout()->spacing() + cardHeight);
}

} // namespace ui

namespace {
// Pushes the dialog `makeDialog` makes (only when there is a window) as the
// loading layer.
template <typename MakeDialog>
ui::OverlayEntry *pushLoading(MakeDialog makeDialog)
{
    ui::OverlayHost *host = ui::OverlayHost::primary();
    // Taking a maker instead of a finished dialog means there is nothing to delete on this path.
    if (!host) {
        Log::write(QStringLiteral("Loading :: no window to show the loading dialog on"));
        return nullptr;
    }
    ui::OverlayOptions overlay;
    overlay.kind = ui::OverlayKind::Loading;
    return host->push(makeDialog(), overlay);
}
} // namespace

ui::OverlayEntry *LoadingUtils::showNoticeLoading(const QString &notice)
{
    // Capturing by reference is enough because the maker runs before pushLoading returns.
    return pushLoading([&notice] { return new ui::NoticeLoadingDialog(notice); });
}

ui::OverlayEntry *LoadingUtils::showLeavableNotice(const QString &notice, const QString &hint)
{
    ui::OverlayEntry *entry = pushLoading([&notice, &hint] {
        auto *dialog = new ui::NoticeLoadingDialog(notice);
        // Set before the push, so the host receives the dialog at its final size.
        dialog->setHint(hint);
        return dialog;
    });
    // The entry is null without a window. Leaving is switched on for this layer only; the other
    // two openers do not touch these settings.
    if (entry) {
        entry->setDismissOnBack(true);
        entry->setDismissOnTapOutside(true);
    }
    return entry;
}

ui::OverlayEntry *LoadingUtils::showLoadingDialog()
{
    return pushLoading([] { return new ui::CustomLoadingDialog; });
}

void LoadingUtils::hide()
{
    if (ui::OverlayHost *host = ui::OverlayHost::primary())
        host->navigateBack();
}
