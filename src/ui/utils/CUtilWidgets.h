#pragma once
// The screen parts of the value utilities: the amount display elements, the
// clipboard and the shared dialog margin. `ui::CUtil` also offers every
// function of the core `CUtil`, so screens reach all of them by one name.
#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/utils/CUtil.h"
#include "ui/theme/Typography.h"

class QLabel;

namespace ui {

// One amount text drawn by the display rule. Plain form: one label.
// Compressed form: a row of labels aligned at their bottom edges: [prefix,]
// the integer with its point, "0", the zero count in the count style with
// 0.2 %w of space on each side, and the digits after the zeros.
class AmountView : public QWidget
{
    Q_OBJECT
public:
    struct Styles
    {
        brevane_theme::TextStyle text;
        brevane_theme::TextStyle count;
        QString prefix = {};
        bool shrinkToContent = false; // take no more width than the labels need
    };

    AmountView(const QString &amount, const Styles &styles, QWidget *parent = nullptr);

    const AmountDisplay &display() const { return m_display; }
    // The labels in reading order, and their texts.
    const QList<QLabel *> &labels() const { return m_labels; }
    QStringList texts() const;
    // The label of the zero count; null in the plain form.
    QLabel *countLabel() const { return m_count; }

private:
    QLabel *addLabel(const QString &text, const brevane_theme::TextStyle &style);

    AmountDisplay m_display;
    QList<QLabel *> m_labels;
    QLabel *m_count = nullptr;
};

struct CUtil : ::CUtil
{
    // The amount in the theme's small body style, the zero count in the
    // small label style of the primary text theme. `context` becomes the
    // element's parent.
    static AmountView *amountValueText(QWidget *context, const QString &amount);
    // The amount in `textStyle`, the zero count in `countStyle`.
    static AmountView *fixedAmountView(const QString &amount, const brevane_theme::TextStyle &countStyle,
                                       const brevane_theme::TextStyle &textStyle, QWidget *parent = nullptr);
    // `prefix` (as "$") before the amount, in the medium label style in
    // `textColor` (the on-surface colour when not given); the zero count 6 sp
    // in the primary colour. Takes no more width than it needs.
    static AmountView *fiatAmountValueText(QWidget *context, const QString &prefix, const QString &amount,
                                           std::optional<QColor> textColor = std::nullopt);

    // Puts `text` on the system clipboard and returns at once; an empty text
    // leaves the clipboard as it was.
    static void copyValue(const QString &text);
    // The clipboard's text, "" when it holds none.
    [[nodiscard]] static QCoro::Task<QString> pasteValue();
};

// Margin between the window's edges and the pickers' dialogs: 62 %w left and
// right, 1 %h above and below; fixed at first use.
const QMargins &dialogInsetPadding();

} // namespace ui
