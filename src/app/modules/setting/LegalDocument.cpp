/*
 * Turns a list of legal blocks into a scrolling column of widgets. The constructor walks the list
 * once and hands each block to the builder for its kind; paragraphs and points meet in
 * richParagraph, which joins the spans into one HTML label. Text styles come from static functions
 * of PrivacyPolicyView, itself derived from LegalDocumentView, so the base uses its subclass
 * without needing an object of it.
 */
#include "app/modules/setting/LegalDocument.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/setting/PrivacyPolicyView.h"
#include "ui/theme/Sizes.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

namespace {
// HexRgb leaves out the alpha channel: a half-transparent red still gives "#ff0000".
QString cssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// A bullet's dot, level with the middle of the paragraph's first line.
class Dot : public QWidget
{
public:
    explicit Dot(QWidget *parent) : QWidget(parent)
    {
        const int line = QFontMetrics(PrivacyPolicyView::contentStyle().font()).height();
        // 6 + 2 * 4 makes the widget 14 wide, and the circle, centred at x = 7, spans 4 to 10. The
        // height is one text line, so with pointRow's top alignment the dot sits beside the first
        // line of a long paragraph.
        setFixedSize(kDiameter + 2 * kGap, line);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PrivacyPolicyView::contentStyle().color);
        p.drawEllipse(QPointF(kGap + kDiameter / 2.0, height() / 2.0), kDiameter / 2.0, kDiameter / 2.0);
    }

private:
    static constexpr int kDiameter = 6;
    static constexpr int kGap = 4;
};

QWidget *pointRow(QWidget *marker, QLabel *paragraph, QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    marker->setParent(row);
    paragraph->setParent(row);
    layout->addWidget(marker, 0, Qt::AlignTop);
    layout->addWidget(paragraph, 1, Qt::AlignTop);
    return row;
}
} // namespace

QLabel *LegalDocumentView::richParagraph(const QList<LegalSpan> &spans, QWidget *context)
{
    const QString lead = cssColor(PrivacyPolicyView::leadInStyle().color);
    QString html;
    for (const LegalSpan &span : spans) {
        // The label parses the joined string as HTML, so angle brackets and ampersands in a span
        // must be escaped to show as text.
        const QString text = span.text.toHtmlEscaped();
        // Both values go in through one arg call, so a "%1" inside the text is not replaced in a
        // second pass.
        html += span.leadIn ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(lead, text) : text;
    }
    QLabel *label = PrivacyPolicyView::content(QString(), context);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    return label;
}

QWidget *LegalDocumentView::numberedPoint(const QString &number, const QList<LegalSpan> &spans, QWidget *context)
{
    auto *row = new QWidget(context);
    QLabel *numberLabel = PrivacyPolicyView::content(number, row);
    numberLabel->setObjectName(QStringLiteral("number"));
    // content() turns wrapping on; a marker such as "1.1 " has to stay on one line.
    numberLabel->setWordWrap(false);
    QLabel *paragraph = richParagraph(spans, row);
    paragraph->setObjectName(QStringLiteral("paragraph"));
    return pointRow(numberLabel, paragraph, row);
}

QWidget *LegalDocumentView::bulletedPoint(const QList<LegalSpan> &spans, QWidget *context)
{
    auto *row = new QWidget(context);
    QLabel *paragraph = richParagraph(spans, row);
    paragraph->setObjectName(QStringLiteral("paragraph"));
    return pointRow(new Dot(row), paragraph, row);
}

LegalDocumentView::LegalDocumentView(const QString &title, const QList<LegalBlock> &document, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ui::Header(this, {.showBack = false, .title = title});
    column->addWidget(m_header);

    m_scroll = ui::verticalScroll(this);
    m_scroll->setObjectName(QStringLiteral("documentScroll"));
    column->addWidget(m_scroll, 1);

    auto *page = new QWidget();
    auto *blocks = new QVBoxLayout(page);
    blocks->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(3), ui::Sizes::hPx(2));
    blocks->setSpacing(ui::Sizes::hPx(1));
    for (const LegalBlock &block : document) {
        QWidget *w = nullptr;
        switch (block.kind) {
        case LegalBlock::Kind::heading:
            blocks->addSpacing(ui::Sizes::hPx(1));
            // value(0) yields an empty span if a heading has none, so the title is then blank
            // instead of an out-of-range access.
            w = PrivacyPolicyView::title(block.spans.value(0).text, page);
            break;
        case LegalBlock::Kind::paragraph:
            w = richParagraph(block.spans, page);
            break;
        case LegalBlock::Kind::numbered:
            w = numberedPoint(block.number, block.spans, page);
            break;
        case LegalBlock::Kind::bulleted:
            w = bulletedPoint(block.spans, page);
            break;
        }
        // Headings also put a spacer into the layout, so layout indexes run ahead of the
        // document's; m_blocks holds exactly one widget per block.
        m_blocks << w;
        blocks->addWidget(w);
    }
    blocks->addStretch(1);
    m_scroll->setWidget(page);
}
