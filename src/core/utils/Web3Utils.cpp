#include "core/utils/Web3Utils.h"

#include <QRegularExpression>

namespace web3_wallet_backend {

QString Utils::shortForm(const QString &text, int length)
{
    if (length < 0)
        return {};
    if (2 * length + 5 < text.size())
        return text.left(length) + QStringLiteral("...") + text.right(length);
    if (text.size() < 5)
        return {};
    return text.left(5) + QStringLiteral("...") + text.right(5);
}

} // namespace web3_wallet_backend

bool isTransactionHash(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("0x[A-Fa-f0-9]{64}")));
    return pattern.match(text).hasMatch();
}
