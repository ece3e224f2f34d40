/*
 * Builds the row of labels that displays an amount, and reads and writes the clipboard. The CUtil
 * factories differ in the styles they pass; AmountView's constructor does the work, splitting the
 * amount with the core CUtil::amountDisplay() and adding the labels to one row. Pixel sizes are
 * computed at construction and do not follow later window resizes.
 */
#include "ui/utils/CUtilWidgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;
using brevane_theme::TextStyle;

AmountView::AmountView(const QString &amount, const Styles &styles, QWidget *parent)
    : QWidget(parent), m_display(::CUtil::amountDisplay(amount))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    if (!m_display.compressed) {
        // Prefix and amount share one label here, so texts() has a single entry that includes the
        // prefix.
        addLabel(styles.prefix + m_display.text, styles.text);
    } else {
        if (!styles.prefix.isEmpty())
            addLabel(styles.prefix, styles.text);
        addLabel(m_display.integerWithPoint, styles.text);
        addLabel(QStringLiteral("0"), styles.text);
        m_count = addLabel(QString::number(m_display.zeroCount), styles.count);
        // 0.2 * 6 = 1.2, rounded to 1 px, for a 1000 x 600 window.
        const int gap = Sizes::wPx(0.2);
        m_count->setContentsMargins(gap, 0, gap, 0);
        addLabel(m_display.digits, styles.text);
    }
    for (QLabel *label : m_labels)
        row->addWidget(label, 0, Qt::AlignBottom);
    // A fixed policy holds the widget at its size hint; otherwise the trailing stretch takes the
    // spare width and keeps the labels together at the start.
    if (styles.shrinkToContent)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    else
        row->addStretch(1);
}

QLabel *AmountView::addLabel(const QString &text, const TextStyle &style)
{
    QLabel *label = textLabel(text, style, this);
    m_labels.append(label);
    return label;
}

QStringList AmountView::texts() const
{
    QStringList out;
    for (const QLabel *label : m_labels)
        out << label->text();
    return out;
}

AmountView *CUtil::amountValueText(QWidget *context, const QString &amount)
{
    const auto &t = brevane_theme::theme();
    return new AmountView(amount, {t.text(TextRole::bodySmall), t.primaryTextTheme[TextRole::labelSmall]}, context);
}

AmountView *CUtil::fixedAmountView(const QString &amount, const TextStyle &countStyle, const TextStyle &textStyle,
                                   QWidget *parent)
{
    // Styles takes the text style first, the reverse of this function's parameters; both have the
    // same type, so a swap would compile.
    return new AmountView(amount, {textStyle, countStyle}, parent);
}

AmountView *CUtil::fiatAmountValueText(QWidget *context, const QString &prefix, const QString &amount,
                                       std::optional<QColor> textColor)
{
    const auto &t = brevane_theme::theme();
    AmountView::Styles styles{
        t.text(TextRole::labelMedium).withColor(textColor.value_or(t.colorScheme.onSurface)),
        TextStyle{}.withSize(Sizes::spPx(6)).withColor(t.colorScheme.primary),
        prefix,
        true,
    };
    return new AmountView(amount, styles, context);
}

void CUtil::copyValue(const QString &text)
{
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QCoro::Task<QString> CUtil::pasteValue()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // mimeData() may return null, which ends in the empty string like a clipboard without text.
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    co_return data && data->hasText() ? data->text() : QString();
}

const QMargins &dialogInsetPadding()
{
    // At 1000 x 600 this is 372 px at the sides and 10 px above and below. A first call before a
    // window size is recorded fixes the margins from the default size.
    static const QMargins margins(Sizes::wPx(62), Sizes::hPx(1), Sizes::wPx(62), Sizes::hPx(1));
    return margins;
}

} // namespace ui
