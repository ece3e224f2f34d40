/*
 * Screens number texts before the costly parse: length, sign and written exponent are tested in
 * turn, and a breach throws OutOfRange with an excerpt of the text.
 */
#include "core/decimal/OutsideNumber.h"

#include "core/common/OutsideText.h"

namespace outside_number {

namespace {
[[noreturn]] void refuse(QStringView text, const char *why)
{
    throw OutOfRange(
        QStringLiteral("the number \"%1\" %2").arg(outside_text::excerpt(text), QLatin1String(why)).toStdString());
}

bool isHexText(QStringView t)
{
    return t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X');
}
} // namespace

void check(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() > kMaxLength)
        refuse(text, "is too long");
    if (t.startsWith(u'-'))
        refuse(text, "is negative");
    if (isHexText(t) || (t.startsWith(u'+') && isHexText(t.mid(1))))
        return; // 'e' is a digit there
    const qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e < 0)
        return;
    QStringView exponent = t.mid(e + 1);
    if (exponent.startsWith(u'+') || exponent.startsWith(u'-'))
        exponent = exponent.mid(1);
    qint64 value = 0;
    for (const QChar c : exponent) {
        if (c < u'0' || c > u'9')
            return; // no exponent: the readers refuse the text
        // Testing the bound after each digit keeps value at 1009 or less, so a long exponent
        // cannot overflow it. "1e100" passes, "1e101" throws on its third digit, and "1e-101" does
        // too because the sign was dropped.
        value = value * 10 + (c.unicode() - u'0');
        if (value > kMaxExponent)
            refuse(text, "is out of range");
    }
}

Big toBig(const QString &text)
{
    check(text);
    return Big(text);
}

} // namespace outside_number
