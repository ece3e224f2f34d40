#pragma once
// The screens' texts by key. One locale, "en_US"; nothing is added at run time.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace AppTranslation {

using Table = QList<QPair<QString, QString>>; // key -> text, in table order

// Locale name -> its table.
const QMap<QString, Table> &translations();

inline const QString kLocale = QStringLiteral("en_US");

} // namespace AppTranslation

namespace i18n {

using Params = QList<QPair<QString, QString>>;

// The key's text; a key that is not in the table comes back unchanged.
QString tr(const QString &key);
// The key's text with every "@name" replaced by the value, entry by entry in
// the given order.
QString tr(const QString &key, const Params &params);

} // namespace i18n
