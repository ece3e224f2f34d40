/*
 * Supplies the building blocks that the settings menu and panes are assembled from: a tappable
 * entry, two kinds of small label and a tinted box with a coloured paragraph. Colours and text
 * styles are read from the theme when a piece is built, except the entry's hover and press shade,
 * which is read at each paint. The pieces keep no shared state, and the caller places each
 * returned widget in a layout.
 */
#include "app/modules/setting/SettingParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/modules/setting/SettingController.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

namespace setting_parts {

namespace {
using brevane_theme::TextRole;

// Paints just the background; the label and the margins around it are added by warningBox().
class WarningBox : public QWidget
{
public:
    explicit WarningBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fill and rim are one colour at two strengths: 0.08 is about 20 of 255, 0.35 about 89.
        QColor fill = ui::kWarningColor;
        fill.setAlphaF(0.08);
        QColor rim = ui::kWarningColor;
        rim.setAlphaF(0.35);
        p.setPen(QPen(rim, 1));
        p.setBrush(fill);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the rim inside the
        // widget. At a width of 200 the path runs from 0.5 to 199.5 and the stroke covers 0 to
        // 200.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};
} // namespace

Entry::Entry(const SvgGenImage *icon, const QString &text, bool withArrow, std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_text(text)
{
    const auto &t = brevane_theme::theme();
    const int side = ui::Sizes::hPx(2.4);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.9), ui::Sizes::wPx(2), ui::Sizes::hPx(0.9));
    row->setSpacing(ui::Sizes::wPx(2));
    // Without an icon the row simply starts with the text.
    if (icon)
        row->addWidget(icon->svg({.colorFilter = t.colorScheme.onBackground, .height = side, .width = side}, this));
    auto *label = ui::textLabel(text, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onBackground), this);
    label->setObjectName(QStringLiteral("text"));
    // A long entry ("Secret Recovery Phrase (SRP)") takes two lines in the
    // narrow menu rather than pushing its arrow out of sight.
    label->setWordWrap(true);
    // The stretch gives the label the spare width, which keeps the arrow at the right end.
    row->addWidget(label, 1);
    // Without an arrow m_arrow stays null, and that is what hasArrow() tests.
    if (withArrow) {
        m_arrow = AssetsImagesGen::arrowNext.svg({.colorFilter = t.colorScheme.onSurface, .height = side, .width = side},
                                                 this);
        m_arrow->setObjectName(QStringLiteral("arrow"));
        row->addWidget(m_arrow);
    }
}

// An idle entry paints nothing of its own, so the background behind it shows through.
void Entry::paintEvent(QPaintEvent *)
{
    if (!isHovered() && !isPressed())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor shade = brevane_theme::theme().colorScheme.onBackground;
    // Pressed is tested first, so an entry that is both hovered and pressed gets the stronger
    // shade.
    shade.setAlphaF(isPressed() ? 0.10 : 0.05);
    p.setBrush(shade);
    p.drawRoundedRect(rect(), 6, 6);
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QLabel *label = ui::textLabel(text, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent);
    // The left inset equals that of Entry, so titles line up with the icons below them.
    label->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.2), 0, ui::Sizes::hPx(0.4));
    return label;
}

QLabel *versionLabel(QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QLabel *label = ui::textLabel(SettingController::versionText(),
                                  t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent);
    label->setObjectName(QStringLiteral("version"));
    return label;
}

// Joins the runs into one HTML string, one coloured span per run, so that they wrap together as a
// single paragraph. An empty list gives a box with an empty label.
QWidget *warningBox(const QList<Run> &runs, Qt::Alignment alignment, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QString html;
    for (const Run &run : runs) {
        const QColor color = run.emphasised ? t.colorScheme.primary : t.colorScheme.onSurface;
        // Escaping must come before the line breaks go in, or the tags themselves would be escaped
        // and shown as text. "a < b\nc" becomes "a &lt; b<br>c".
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), text);
    }
    auto *box = new WarningBox(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(1.5), ui::Sizes::wPx(3), ui::Sizes::hPx(1.5));
    QLabel *label = ui::textLabel(QString(), t.text(TextRole::bodySmall), box);
    label->setObjectName(QStringLiteral("warning"));
    // Set explicitly, so that Qt does not have to guess from the content whether the string is
    // HTML.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setText(html);
    layout->addWidget(label);
    return box;
}

} // namespace setting_parts
