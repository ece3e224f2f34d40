/*
 * A single line edit drawn as a row of digit cells. QLineEdit still handles typing, pasting and
 * deleting, while paintEvent() replaces its whole look, so its own cursor and selection are not
 * drawn. Each text change repaints the cells, and a full code emits completed().
 */
#include "app/modules/node/signin/OtpEntry.h"

#include <QPainter>
#include <QRegularExpressionValidator>

#include "app/modules/node/signin/SignInRules.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace node_signin {

namespace {
constexpr int kCellGap = 10;
}

OtpEntry::OtpEntry(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("otpEntry"));
    setMaxLength(kOtpLength);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this));
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setFont(brevane_theme::theme().text(brevane_theme::TextRole::titleLarge).font());
    setFixedHeight(ui::Sizes::hPx(5));
    // textChanged also fires for setText(), so a code filled in by the program completes too, and
    // replacing a digit of a full code can emit completed() again.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &code) {
        update();
        if (code.size() == kOtpLength)
            emit completed(code);
    });
}

QSize OtpEntry::sizeHint() const
{
    return {kOtpLength * (ui::Sizes::hPx(5) + kCellGap), ui::Sizes::hPx(5)};
}

void OtpEntry::paintEvent(QPaintEvent *)
{
    const auto &t = brevane_theme::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    // One pixel is left above and below for the border.
    const int side = height() - 2;
    const int total = kOtpLength * side + (kOtpLength - 1) * kCellGap;
    int x = (width() - total) / 2;
    const QString code = text();
    for (int i = 0; i < kOtpLength; ++i, x += side + kCellGap) {
        const QRect cell(x, 1, side, side);
        // The next empty cell is highlighted; with a full code the index is capped, so the last
        // cell stays marked.
        const bool current = hasFocus() && i == qMin(code.size(), qsizetype(kOtpLength - 1));
        p.setPen(QPen(current ? t.colorScheme.primary : t.colorScheme.outline, current ? 2 : 1));
        p.setBrush(t.colorScheme.background);
        p.drawRoundedRect(cell, 6, 6);
        if (i < code.size()) {
            p.setPen(t.colorScheme.onBackground);
            p.drawText(cell, Qt::AlignCenter, code.at(i));
        }
    }
}

} // namespace node_signin
