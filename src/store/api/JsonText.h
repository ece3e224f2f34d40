#pragma once
// The text of a JSON value as remote answers are read: a string unchanged,
// any other value in its printed form (a whole number in decimal digits, a
// missing member or null as "null").
#include <QJsonValue>
#include <QString>

namespace json_text {

QString of(const QJsonValue &value);

} // namespace json_text
