#pragma once
// The read-only legal panes of the settings screen: a header bar without a
// back arrow over a scrolling column of headings, paragraphs, numbered and
// bulleted points.
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;

// A run of a paragraph: plain, or a lead-in in the primary colour.
struct LegalSpan
{
    QString text;
    bool leadIn = false;
};

struct LegalBlock
{
    enum class Kind { heading, paragraph, numbered, bulleted };
    Kind kind;
    QString number;         // numbered points: "1. ", "1.1 "
    QList<LegalSpan> spans; // a heading has one plain span

    static LegalBlock heading(const QString &text) { return {Kind::heading, {}, {{text}}}; }
    static LegalBlock paragraph(QList<LegalSpan> spans) { return {Kind::paragraph, {}, std::move(spans)}; }
    static LegalBlock numbered(const QString &number, const QString &leadIn, const QString &text)
    {
        return {Kind::numbered, number, {{leadIn, true}, {text}}};
    }
    static LegalBlock bulleted(const QString &text, const QString &leadIn = {})
    {
        if (leadIn.isEmpty())
            return {Kind::bulleted, {}, {{text}}};
        return {Kind::bulleted, {}, {{leadIn, true}, {text}}};
    }
};

class LegalDocumentView : public QWidget
{
    Q_OBJECT
public:
    LegalDocumentView(const QString &title, const QList<LegalBlock> &document, QWidget *parent = nullptr);

    QWidget *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // One widget per block, in the document's order.
    const QList<QWidget *> &blocks() const { return m_blocks; }

    // A numbered point: the number alone in its cell, the paragraph in the rest.
    static QWidget *numberedPoint(const QString &number, const QList<LegalSpan> &spans, QWidget *context);
    // A bulleted point: a filled dot, then the paragraph.
    static QWidget *bulletedPoint(const QList<LegalSpan> &spans, QWidget *context);
    // A paragraph whose lead-in runs are in the primary colour.
    static QLabel *richParagraph(const QList<LegalSpan> &spans, QWidget *context);

private:
    QWidget *m_header;
    QScrollArea *m_scroll;
    QList<QWidget *> m_blocks;
};
