#include "app/modules/convert/stake/StakeLines.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/LabelledRow.h"
#include "ui/widgets/TextLabel.h"

namespace stake_lines {

using brevane_theme::TextRole;

namespace {
class FadingDivider : public QWidget
{
public:
    explicit FadingDivider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("fadingDivider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor solid = brevane_theme::theme().colorScheme.onSurface;
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.5, solid);
        fade.setColorAt(1, clear);
        QPainter(this).fillRect(rect(), fade);
    }
};
class SurfaceCard : public QWidget
{
public:
    SurfaceCard(int radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(brevane_theme::theme().colorScheme.surface);
        p.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    int m_radius;
};
} // namespace

QWidget *surfaceCard(const QString &name, int radius, QWidget *parent)
{
    auto *card = new SurfaceCard(radius, parent);
    card->setObjectName(name);
    return card;
}

QWidget *fadingDivider(QWidget *parent)
{
    return new FadingDivider(parent);
}

QWidget *amountWithTicker(const QString &amount, const QString &ticker, QWidget *parent, TextRole role)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto style = t.text(role);
    row->addWidget(
        ui::CUtil::fixedAmountView(amount, t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), style, box));
    row->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, style, box));
    return box;
}

QWidget *labelledLine(const QString &label, QWidget *value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    return ui::labelledRow(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), {value}, parent);
}

} // namespace stake_lines
