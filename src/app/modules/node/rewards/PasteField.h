#pragma once
// A rewards dialog's field with its paste icon, both wired to NodeRewards:
// each edit goes to `onEdit`, a tap on the icon starts `onPaste`.
#include <QWidget>

#include <QCoroTask>

class NodeController;
class NodeRewards;
class QLineEdit;

namespace node_rewards {

using FieldEdit = void (NodeRewards::*)(const QString &);
using FieldPaste = QCoro::Task<void> (NodeRewards::*)();

// The row to add to the dialog's layout in place of `field`.
QWidget *pasteField(QLineEdit *field, NodeController *controller, FieldEdit onEdit, FieldPaste onPaste, QWidget *parent);

} // namespace node_rewards
