#pragma once
// Pieces the onboarding dialogs share: the dialog body, the scrolling column
// inside it, headings and the small text links.
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/dialogs/DialogCard.h"
#include "ui/widgets/TapArea.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SvgGenImage;

// A dialog body on the page colour (the word boxes and tiles stand out on
// it), as wide as `widthShare` of the window.
class OnboardingCard : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit OnboardingCard(qreal widthShare, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace onboarding_parts {

// A see-through area that scrolls `page` vertically only.
QScrollArea *scrollColumn(QWidget *page, QWidget *parent);

// The column layout of a dialog's page: side margins and the usual spacing.
QVBoxLayout *pageColumn(QWidget *page);

QLabel *heading(const QString &text, QWidget *parent);
// Wrapping text in the on-surface colour.
QLabel *detailText(const QString &text, QWidget *parent);

// The full-width button at a dialog's foot.
QPushButton *footButton(const QString &text, const QString &name, QWidget *parent);

} // namespace onboarding_parts

// A text link in the primary colour, with an optional icon before the text.
class OnboardingTextLink : public ui::TapArea
{
    Q_OBJECT
public:
    OnboardingTextLink(const QString &text, const SvgGenImage *icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
};
