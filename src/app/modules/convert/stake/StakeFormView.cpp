/*
 * Draws the two stake forms, native and programme, as pages of one stack, from the state
 * StakeController holds. The view keeps no figures of its own: an edit, a MAX tap or a plan choice
 * goes to the controller, which recomputes, and redraw() then copies its state back into the
 * widgets. redraw() first makes sure the current product's page exists, then fills that page
 * alone. Balances and calculator lines are cleared and built anew on every redraw, while the
 * fields and buttons stay for the life of the view. Stakes start as detached coroutines of the
 * controller, so a click returns at once.
 */
#include "app/modules/convert/stake/StakeFormView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/flows/HeldCancelButton.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeLines.h"
#include "app/modules/convert/stake/StakeRules.h"
#include "core/common/Async.h"
#include "core/decimal/NumberText.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Dropdown.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;
using stake_lines::amountWithTicker;

namespace {

// Falls back to a fixed ticker while the controller has no chain yet, so the balance line can be
// drawn before the network is known.
QString coinTicker(const StakeController *c)
{
    return c->network() ? c->network()->chainTicker : QStringLiteral("BRV");
}

// The same fallback for the token: the programme form and its calculator can be drawn before the
// token row is there.
QString tokenTicker(const StakeController *c)
{
    return c->stakeToken() ? c->stakeToken()->tokenTicker : QStringLiteral("BRVN");
}

// One calculator line: the label at the start, the value at the end.
QWidget *calculatorLine(const QString &label, QWidget *value, QWidget *parent, const QString &name = {})
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A line without a label is just its value, which the stretch below still pushes to the right
    // edge; the bonus progress amounts use this.
    if (!label.isEmpty())
        layout->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), row));
    layout->addStretch(1);
    // The value may be null for a line of words alone, such as the amount needed for the bonus.
    // Adding it to the layout also moves it from the parent it was made with into this row.
    if (value)
        layout->addWidget(value);
    return row;
}

// A large figure followed by a smaller unit, and its caption below.
QLabel *bigFigure(QVBoxLayout *column, const QString &name, const QString &caption, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QLabel *figure = ui::textLabel(QString(), t.text(TextRole::headlineMedium), parent);
    figure->setObjectName(name);
    figure->setAlignment(Qt::AlignCenter);
    // Fixed to rich text because figureText() returns HTML. Whoever sets this label must therefore
    // escape plain words too, as redraw() does with the unread text.
    figure->setTextFormat(Qt::RichText);
    column->addWidget(figure);
    QLabel *below = ui::textLabel(caption, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent);
    below->setAlignment(Qt::AlignCenter);
    column->addWidget(below);
    return figure;
}

// Builds the HTML for a bigFigure() label: the number keeps the label's own size and the unit is
// set at 14 px. Both parts are escaped, so only the span is read as markup. The unit brings its
// own leading space, as in " %".
QString figureText(const QString &number, const QString &unit)
{
    return number.toHtmlEscaped() + QStringLiteral("<span style=\"font-size:14px\">") + unit.toHtmlEscaped()
           + QStringLiteral("</span>");
}

// Empties a layout whose direct items are widgets, as the balance slots and the calculator are.
// Each takeAt(0) shifts the rest down, so the loop ends when it returns null.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Later: the tap that asked for this redraw may still be in a card.
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now; otherwise it
            // would still be painted beside its replacement.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item to the caller. Deleting it frees only the layout's wrapper, not
        // the widget, which has its own deletion queued above.
        delete item;
    }
}

// A form page: its fields scroll when they do not fit, the button under
// them stays in sight at the window's smallest size.
QWidget *formPage(QWidget *fields, QWidget *action, QWidget *parent)
{
    // Both parts may arrive without a parent: the scroll area takes the fields and the column
    // takes the action. The stretch of 1 gives the scroll area all the spare height, leaving the
    // action its own height at the bottom.
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1));
    QScrollArea *scroll = ui::verticalScroll(page);
    scroll->setWidget(fields);
    column->addWidget(scroll, 1);
    column->addWidget(action);
    return page;
}

} // namespace

// Sets up the frame around the forms and ends with redraw(), which builds the first form. That
// call has to stay last, because it uses m_pages and m_held.
StakeFormView::StakeFormView(StakeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // Each product's form is built when it is first shown: the tab opens
    // with one.
    m_pages->addWidget(new QWidget(m_pages));
    // Two empty pages reserve index 0 for the native form and index 1 for the programme, so either
    // can be built first without moving the other.
    m_pages->addWidget(new QWidget(m_pages));
    layout->addWidget(m_pages);
    const auto &t = brevane_theme::theme();
    // The notice and its Cancel button sit under the stack rather than in a page, so they serve
    // both products and stay when the product changes.
    m_held = ui::noteLabel(t.text(TextRole::bodySmall).withColor(ui::kWarningColor), QStringLiteral("stakeHeldNotice"),
                           this);
    layout->addWidget(m_held);
    layout->addWidget(flows::heldCancelButton(m_controller->heldForm(), QStringLiteral("stakeHeldCancel"), this), 0,
                      Qt::AlignLeft);
    redraw();
}

// Brings up one product's page, building it on first use. Until this has run for a product, the
// widget pointers of its form are not set, so redraw() calls it before touching any of them.
void StakeFormView::showForm(bool native)
{
    const int index = native ? 0 : 1;
    if (!m_built[index]) {
        m_built[index] = true;
        QWidget *placeholder = m_pages->widget(index);
        // The new form goes in front of its placeholder, which is then taken out, so the stack is
        // back to two pages. For the programme the order goes from empty, empty to empty, form,
        // empty and then empty, form: index 1 is right and index 0 has not moved.
        m_pages->insertWidget(index, native ? nativeForm() : programmeForm());
        m_pages->removeWidget(placeholder);
        // removeWidget() only takes the page out of the stack and leaves it alive as a child, so
        // it is deleted by hand.
        delete placeholder;
    }
    m_pages->setCurrentIndex(index);
}

// Makes the "Amount / Balance" row and hands back, through the reference, the empty layout where
// drawBalance() later puts the value. The row has no parent until the caller adds it to the form's
// column, and the slot lives as long as the row.
QWidget *StakeFormView::balanceLine(QVBoxLayout *&slot)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui::textLabel(QStringLiteral("Amount"), t.text(TextRole::labelLarge), row));
    layout->addStretch(1);
    layout->addWidget(
        ui::textLabel(QStringLiteral("Balance: "), t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), row));
    slot = new QVBoxLayout();
    slot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(slot);
    return row;
}

// Replaces the value instead of changing its text, because a known balance and an unread one are
// different kinds of widget. Both get the same object name, so the value is found under one name
// in either state.
void StakeFormView::drawBalance(QVBoxLayout *slot, const std::optional<QString> &balance, const QString &ticker)
{
    clearLayout(slot);
    const auto &t = brevane_theme::theme();
    // A balance the store does not hold yet is being read, never "0".
    QWidget *value = balance ? amountWithTicker(*balance, ticker, this)
                             : ui::unreadValue(false, t.text(TextRole::bodySmall), this);
    value->setObjectName(QStringLiteral("balanceValue"));
    slot->addWidget(value);
}

QWidget *StakeFormView::nativeForm()
{
    const auto &t = brevane_theme::theme();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("nativeForm"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1.2));
    column->addWidget(balanceLine(m_nativeBalance));
    m_nativeAmount = new QLineEdit(page);
    m_nativeAmount->setObjectName(QStringLiteral("nativeAmountField"));
    m_nativeAmount->setPlaceholderText(QStringLiteral("0.0000"));
    // The native amount is not typed: redraw() fills this field from the controller, so it stays
    // disabled.
    m_nativeAmount->setEnabled(false);
    m_nativeAmount->setFont(t.text(TextRole::titleMedium).font());
    m_nativeAmount->setStyleSheet(brevane_theme::lineEditStyle());
    column->addWidget(m_nativeAmount);
    column->addSpacing(ui::Sizes::hPx(1.5));
    m_reward = bigFigure(column, QStringLiteral("nextWeekReward"), QStringLiteral("Next week approx stake reward"), page);
    column->addStretch(1);
    m_nativeStake = ui::filledButton(QStringLiteral("Stake Now"), t.colorScheme.primary);
    m_nativeStake->setObjectName(QStringLiteral("nativeStakeButton"));
    // The controller is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards. The button itself is enabled or disabled in redraw().
    connect(m_nativeStake, &QPushButton::clicked, m_controller,
            [c = m_controller] { async::startDetached(c->onStakeConfirmationBS(), QStringLiteral("Native Stake")); });
    return formPage(page, m_nativeStake, m_pages);
}

QWidget *StakeFormView::programmeForm()
{
    const auto &t = brevane_theme::theme();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("programmeForm"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // Close enough that the tallest calculator (a plan with a bonus) fits
    // above "Stake Now" in the 600 px window without a scroll.
    column->setSpacing(ui::Sizes::hPx(0.6));
    column->addWidget(balanceLine(m_tokenBalance));

    auto *fieldRow = new QHBoxLayout();
    m_amount = new QLineEdit(page);
    m_amount->setObjectName(QStringLiteral("stakeAmountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.0000"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setFont(t.text(TextRole::titleMedium).font());
    m_amount->setStyleSheet(brevane_theme::lineEditStyle());
    // textEdited fires for the user's typing only, not for setText(). With textChanged, the text
    // that redraw() writes would come back as an edit, restart the stake check and ask for another
    // redraw.
    connect(m_amount, &QLineEdit::textEdited, this, &StakeFormView::onAmountEdited);
    fieldRow->addWidget(m_amount, 1);
    // MAX does not write to the field. The controller works out the text and treats it as an edit,
    // and the field picks it up at the next redraw.
    auto *max = new ui::TapArea([c = m_controller] { c->onMaxTap(); }, page);
    max->setObjectName(QStringLiteral("stakeMaxButton"));
    auto *maxLayout = new QHBoxLayout(max);
    maxLayout->setContentsMargins(6, 2, 6, 2);
    maxLayout->addWidget(
        ui::textLabel(QStringLiteral("MAX"), t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), max));
    // The id selector keeps the border on the tap area itself; a bare rule would also reach the
    // label inside it.
    max->setStyleSheet(
        QStringLiteral("#stakeMaxButton { border: 1px solid %1; border-radius: 4px; }").arg(t.colorScheme.primary.name()));
    max->setAttribute(Qt::WA_StyledBackground);
    fieldRow->addWidget(max);
    column->addLayout(fieldRow);

    column->addWidget(ui::textLabel(QStringLiteral("Time Period"), t.text(TextRole::labelLarge), page));
    m_plans = new ui::Dropdown(QStringLiteral("planPicker"), QStringLiteral("Select duration"), t.colorScheme.surface, page);
    // activated fires when the user picks an entry, not when drawPlans() sets the selection, so a
    // redraw does not restart the stake check. The entry's position is passed as the plan index,
    // which holds because drawPlans() lists the plans in the controller's order.
    connect(m_plans, &QComboBox::activated, m_controller, [c = m_controller](int index) { c->onPlanChange(index); });
    column->addWidget(m_plans);

    m_apr = bigFigure(column, QStringLiteral("aprValue"), QStringLiteral("APR"), page);

    auto *box = new QWidget(page);
    box->setObjectName(QStringLiteral("calculatorBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#calculatorBox { background: %1; border-radius: 12px; }").arg(t.colorScheme.surface.name()));
    m_calculator = new QVBoxLayout(box);
    m_calculator->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(0.8), ui::Sizes::wPx(2.5), ui::Sizes::hPx(0.8));
    m_calculator->setSpacing(ui::Sizes::hPx(0.3));
    column->addWidget(box);

    column->addStretch(1);
    auto *action = new QWidget;
    auto *actionRow = new QHBoxLayout(action);
    actionRow->setContentsMargins(0, 0, 0, 0);
    m_stake = ui::filledButton(QStringLiteral("Stake Now"), t.colorScheme.primary, action);
    m_stake->setObjectName(QStringLiteral("stakeButton"));
    connect(m_stake, &QPushButton::clicked, m_controller,
            [c = m_controller] { async::startDetached(c->checkApproval(), QStringLiteral("Stake")); });
    actionRow->addWidget(m_stake, 1);
    // Shares the row with "Stake Now"; redraw() shows one or the other, depending on whether a
    // stake check is pending.
    m_checking = new ui::Flickr(ui::Sizes::hPx(3.6), action);
    m_checking->setObjectName(QStringLiteral("stakeChecking"));
    actionRow->addWidget(m_checking);
    return formPage(page, action, m_pages);
}

// Filters what was typed, then passes on only the accepted text, so the field and the controller
// agree before the redraw that follows.
void StakeFormView::onAmountEdited(const QString &text)
{
    const QString kept = stake_rules::acceptedInput(text);
    // Writing back only when something was dropped keeps the caret in place during normal typing,
    // since setText() moves it to the end.
    if (kept != text)
        m_amount->setText(kept);
    m_controller->onAmountChange(kept);
}

void StakeFormView::drawPlans()
{
    QList<ui::Dropdown::Item> items;
    for (const PlanModel &p : m_controller->plans())
        items.append({QString::number(stake_rules::daysOf(p.duration)) + QStringLiteral(" Days   ·   ")
                          + stake_rules::rateText(p.interestRate) + QStringLiteral(" % p.m"),
                      std::nullopt});
    // With no plan selected the index is -1, which stands for no choice in a combo box.
    m_plans->setChoices(items, m_controller->selectedPlanIndex().value_or(-1));
}

// Rebuilds every line from the controller's last calculation, as the number of lines depends on
// whether the plan has a bonus. It computes no rewards itself.
void StakeFormView::drawCalculator()
{
    const auto &t = brevane_theme::theme();
    StakeController *c = m_controller;
    clearLayout(m_calculator);
    const stake_rules::Calculation &calc = c->calculation();
    const std::optional<PlanModel> plan = c->selectedPlan();
    const QString ticker = tokenTicker(c);
    // A blank field counts as an amount of 0 here; this is the user's own input, so it does not
    // clash with the rule that unread values are not shown as 0.
    const QString shown = c->amountText().trimmed().isEmpty() ? QStringLiteral("0") : c->amountText().trimmed();
    QWidget *box = m_calculator->parentWidget();
    const auto tenPlaces = [&](const Big &value) { return amountWithTicker(value.toStringAsFixed(10), ticker, box); };

    m_calculator->addWidget(calculatorLine(QStringLiteral("Amount"), amountWithTicker(shown, ticker, box), box));
    // The " x months" label is added to the amount widget's own layout, so it follows the ticker
    // directly. This relies on amountWithTicker() returning a widget that has a layout.
    auto *monthly = tenPlaces(calc.monthlyReward);
    monthly->layout()->addWidget(
        ui::textLabel(QStringLiteral(" x ") + QString::number(calc.months), t.text(TextRole::bodySmall), monthly));
    m_calculator->addWidget(calculatorLine(
        QStringLiteral("Monthly Reward (@ ") + stake_rules::rateText(plan ? plan->interestRate : 0) + QStringLiteral(" %)"),
        monthly, box, QStringLiteral("monthlyRow")));
    // A set bonusQualified, whether true or false, turns on the whole bonus block. The block reads
    // the plan without checking it, so the calculation may carry this value only while a plan is
    // selected.
    const bool withBonus = calc.bonusQualified.has_value();
    if (withBonus) {
        const bool yes = *calc.bonusQualified;
        QLabel *answer = ui::textLabel(yes ? QStringLiteral("Yes") : QStringLiteral("No"),
                                       t.text(TextRole::bodySmall).withColor(yes ? AppColors::green1 : t.colorScheme.error),
                                       box);
        answer->setObjectName(QStringLiteral("bonusQualified"));
        m_calculator->addWidget(calculatorLine(QStringLiteral("Bonus Qualified"), answer, box));
        m_calculator->addWidget(calculatorLine(QStringLiteral("(Need ") + doubleText(plan->bonusMinimumInvest)
                                                   + QLatin1Char(' ') + ticker + QStringLiteral(" to qualify)"),
                                               nullptr, box));
        auto *bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("bonusProgress"));
        bar->setRange(0, 100);
        // Clamped before the cast, so 250 % of the minimum fills the bar and goes no further. The
        // cast drops the fraction: at 99.9 % the bar stands at 99 and is full only once the
        // minimum is reached.
        bar->setValue(int(qBound(0.0, c->calculatePercentage(), 100.0)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        QColor faded = AppColors::green1;
        faded.setAlphaF(0.6);
        // The gradient's start colour is written as HexArgb because the plain name() leaves out
        // the alpha, and the fade from 60 % would be lost.
        bar->setStyleSheet(
            QStringLiteral(
                "QProgressBar { background: %1; border: none; border-radius: 3px; }"
                "QProgressBar::chunk { border-radius: 3px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %2, stop:1 %3); }")
                .arg(t.colorScheme.onSurface.name(), faded.name(QColor::HexArgb), AppColors::green1.name()));
        m_calculator->addWidget(bar);
        // Reads as "amount / minimum ticker": the first amount gets an empty ticker, and the rest
        // is added to its layout so that all of it forms one value on the line.
        auto *progress = amountWithTicker(shown, QString(), box);
        progress->layout()->addWidget(ui::textLabel(QStringLiteral(" / "), t.text(TextRole::bodySmall), progress));
        progress->layout()->addWidget(amountWithTicker(Big(plan->bonusMinimumInvest).toStringAsFixed(18), ticker, progress));
        m_calculator->addWidget(calculatorLine(QString(), progress, box));
        m_calculator->addWidget(calculatorLine(QStringLiteral("Bonus Reward (@ ") + stake_rules::rateText(plan->bonusRate)
                                                   + QStringLiteral(" %)"),
                                               tenPlaces(calc.bonusReward.value_or(Big::zero())), box));
    }
    m_calculator->addWidget(
        calculatorLine(stake_rules::kTotalReward, tenPlaces(calc.totalReward), box, QStringLiteral("totalRewardRow")));
    m_calculator->addWidget(
        calculatorLine(stake_rules::kTotalReturn, tenPlaces(calc.totalReturn), box, QStringLiteral("totalReturnRow")));
    // The wording follows the same flag as the bonus block, so the note names the bonus only when
    // its lines are shown above.
    QLabel *note = ui::textLabel(QStringLiteral("(Principal + interest")
                                     + (withBonus ? QStringLiteral(" + Bonus Reward") : QString()) + QStringLiteral(")"),
                                 t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), box);
    note->setObjectName(QStringLiteral("returnNote"));
    m_calculator->addWidget(note);
}

// The one place where controller state reaches the widgets. It can run at any time and repeatedly,
// including in the middle of the user's typing, so it must not disturb the field being edited.
void StakeFormView::redraw()
{
    StakeController *c = m_controller;
    showForm(c->isNativeSelected());
    // Set before the split by product, so the notice is up to date on either form.
    ui::showNote(m_held, c->heldNotice());
    // A figure not read says so: never a 0 in its place.
    const QString unread = c->figuresFailure().isEmpty() ? ui::kReadingValue : ui::kNotReadValue;
    if (c->isNativeSelected()) {
        drawBalance(m_nativeBalance, c->coinBalance(), coinTicker(c));
        m_nativeAmount->setText(c->nativeAmountText());
        // A placeholder shows only while the field is empty, so it can say that the amount is
        // being read, or was not read, without putting words in the field as a value.
        m_nativeAmount->setPlaceholderText(c->nativeStakeAmount() ? QStringLiteral("0.0000") : unread);
        m_reward->setText(c->nextWeekReward() ? figureText(c->nextWeekReward()->toStringAsFixed(2), QStringLiteral(" BRV"))
                                              : unread.toHtmlEscaped());
        // The amount is tested before it is dereferenced, so this order matters. An unread amount
        // leaves the button disabled, as does a write that is running or still followed.
        m_nativeStake->setEnabled(c->canWrite() && c->nativeStakeAmount()
                                  && stake_rules::canStakeNative(c->coinBalance(), *c->nativeStakeAmount()));
        // The programme's page may not be built yet, so nothing below may run for the native
        // product.
        return;
    }
    drawBalance(m_tokenBalance, c->tokenBalance(), tokenTicker(c));
    // While the user types, the controller already holds the same text and the field is left
    // alone; rewriting it would throw the caret to the end, say from the middle of "1250". The
    // texts differ after MAX or another change made by the controller.
    if (m_amount->text() != c->amountText())
        m_amount->setText(c->amountText());
    drawPlans();
    // Without the plans there is no rate to show.
    m_apr->setText(c->plans().isEmpty() ? unread.toHtmlEscaped()
                                        : figureText(c->calculation().apr.toStringAsFixed(2), QStringLiteral(" %")));
    drawCalculator();
    // After each edit or plan choice the check is pending at once, so the button gives way to the
    // indicator until the answer has come.
    m_checking->setVisible(c->isCheckingStake());
    m_stake->setVisible(!c->isCheckingStake());
    // canStake() is reset by every edit and set again only by a positive check, so the button
    // cannot act on the answer for an earlier amount or plan. The other terms cover an invalid
    // amount, no plan and a write under way.
    m_stake->setEnabled(c->isAmountValid() && c->selectedPlanIndex() && c->canStake() && c->canWrite());
}
