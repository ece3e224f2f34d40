/*
 * Builds a pane with the title at the top and a pending note in the space below it. The pane
 * belongs to the parent passed in and owns its labels, so the caller has nothing to delete.
 */
#include "app/modules/node/NodeClaimPane.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/node/NodeEntry.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_panes {

QWidget *claimHistoryPane(NodeController *, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("claimHistoryPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    column->addWidget(ui::textLabel(QStringLiteral("Claim History"), t.text(brevane_theme::TextRole::titleMedium), pane));
    // This stretch and the one after the note share the spare height equally, which centres the
    // note below the title.
    column->addStretch(1);
    QLabel *pending = ui::textLabel(kNodeEntryPending, t.text(brevane_theme::TextRole::bodyMedium).withColor(t.colorScheme.onSurface), pane);
    pending->setAlignment(Qt::AlignCenter);
    column->addWidget(pending);
    column->addStretch(1);
    return pane;
}

} // namespace node_panes
