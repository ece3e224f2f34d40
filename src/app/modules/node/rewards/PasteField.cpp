/*
 * Builds the field row of a rewards dialog and routes typing and paste taps to the NodeRewards
 * methods passed in as member pointers.
 */
#include "app/modules/node/rewards/PasteField.h"

#include <QLineEdit>
#include <QPointer>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/RewardParts.h"
#include "core/common/Async.h"

namespace node_rewards {

QWidget *pasteField(QLineEdit *field, NodeController *controller, FieldEdit onEdit, FieldPaste onPaste, QWidget *parent)
{
    // The dialog may outlive the controller, so both handlers look it up again on each event and
    // do nothing once it is gone.
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    // textEdited fires for the user's typing but not for setText(), so a redraw that writes the
    // field does not come back as an edit.
    QObject::connect(field, &QLineEdit::textEdited, parent, [rewards, onEdit](const QString &text) {
        if (NodeRewards *r = rewards())
            (r->*onEdit)(text);
    });
    return withPaste(
        field,
        [rewards, onPaste] {
            if (NodeRewards *r = rewards())
                async::startDetached((r->*onPaste)(), kNodeLogTag + QStringLiteral("paste"));
        },
        parent);
}

} // namespace node_rewards
