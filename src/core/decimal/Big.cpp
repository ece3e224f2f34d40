/*
 * Does decimal arithmetic on lists of digits, most significant first, each paired with a sign and
 * the exponent of its first digit. Outside values are turned into text and read by parse, which
 * yields the normal form that comparison, hashing and rounding count on. Operations leave their
 * operands alone and build a new value; add and sub hand over to each other when signs differ, so
 * their digit loops see magnitudes only. Exponent sums are formed in 128 bits and narrowed by
 * toExponent, so overflow throws instead of wrapping. Text output, and the input for toNumber's
 * conversion, comes from stringify.
 */
#include "core/decimal/Big.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using Wide = __int128;
using Digits = std::vector<int>;

constexpr qint64 kMaxExp = std::numeric_limits<qint64>::max();
constexpr qint64 kMinExp = std::numeric_limits<qint64>::min();

// Exponents live in 64 bits; beyond that fail the way integer parsing does.
qint64 toExponent(Wide value)
{
    if (value > kMaxExp || value < kMinExp)
        throw std::out_of_range("Big: exponent out of range");
    return static_cast<qint64>(value);
}

// A count of digits to materialise; more than memory can hold is refused
// up front rather than attempted.
std::size_t digitCount(Wide count)
{
    if (count < 0)
        return 0;
    if (count > static_cast<Wide>(Digits().max_size()))
        throw std::length_error("Big: too many digits");
    return static_cast<std::size_t>(count);
}

// Keeps at least one digit, so zero stays [0] and front() stays valid. The exponent belongs to the
// first digit and needs no change: 1.50 and 1.5 both have e = 0.
void stripTrailingZeros(Digits &c)
{
    while (c.size() > 1 && c.back() == 0)
        c.pop_back();
}

// QChar::isDigit would also accept digits of other scripts, which parse could not convert by
// subtracting '0'.
bool isAsciiDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

// Puts `count` zeros in front of the digits.
void padFront(Digits &c, Wide count)
{
    c.insert(c.begin(), digitCount(count), 0);
}

// Digit-list magnitude comparison for the division remainder (no leading zeros).
bool lessThan(const Digits &r, const Digits &b)
{
    // Without leading zeros the longer list is the larger number: [9] is less than [1,0].
    if (r.size() != b.size())
        return r.size() < b.size();
    return std::lexicographical_compare(r.begin(), r.end(), b.begin(), b.end());
}

// r -= b with r >= b, right-aligned; leading zeros of r are removed after.
void subtractInPlace(Digits &r, const Digits &b)
{
    // For 103 - 98 the offset is 1, so 98 lines up with the last two digits; the loop leaves
    // [0,0,5], cut to [5]. Equal numbers leave r empty, which div takes as a zero remainder.
    const std::size_t offset = r.size() - b.size();
    int borrow = 0;
    for (std::size_t i = r.size(); i-- > 0;) {
        int v = r[i] - borrow - (i >= offset ? b[i - offset] : 0);
        borrow = v < 0 ? 1 : 0;
        r[i] = v + 10 * borrow;
    }
    const auto firstNonZero = std::find_if(r.begin(), r.end(), [](int d) { return d != 0; });
    r.erase(r.begin(), firstNonZero);
}

// Places the decimal point by e alone: digits 123 give 0.0123 for e = -2, 12.3 for e = 1 and 12300
// for e = 4. Trailing zeros in c are written out, which toStringAsFixed uses to show its decimals.
// A false signFlag suppresses the minus of a negative zero.
QString stringify(const Digits &c, qint64 e, int s, bool exponential, bool signFlag)
{
    std::string t;
    t.reserve(c.size());
    for (int d : c)
        t.push_back(static_cast<char>('0' + d));
    const Wide n = static_cast<Wide>(t.size());

    std::string out;
    if (exponential) {
        out = t.substr(0, 1);
        if (n > 1)
            out += '.' + t.substr(1);
        // std::to_string supplies the minus of a negative exponent, so only the plus is added by
        // hand.
        out += e < 0 ? "e" : "e+";
        out += std::to_string(e);
    } else if (e < 0) {
        out = "0." + std::string(digitCount(-static_cast<Wide>(e) - 1), '0') + t;
    } else if (e > 0) {
        const Wide lead = static_cast<Wide>(e) + 1;
        if (lead > n)
            out = t + std::string(digitCount(lead - n), '0');
        else if (lead < n)
            out = t.substr(0, static_cast<std::size_t>(lead)) + '.' + t.substr(static_cast<std::size_t>(lead));
        else
            out = t;
    } else {
        out = t.substr(0, 1);
        if (n > 1)
            out += '.' + t.substr(1);
    }
    if (s == -1 && signFlag)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out);
}

} // namespace

// --- BigError --------------------------------------------------------------

const char *BigError::what() const noexcept
{
    switch (m_code) {
    case BigErrorCode::type:
        return "BigError(code:BigErrorCode.type)";
    case BigErrorCode::divByZero:
        return "BigError(code:BigErrorCode.divByZero)";
    case BigErrorCode::dp:
        return "BigError(code:BigErrorCode.dp)";
    }
    return "BigError";
}

QString BigError::toString() const
{
    return QString::fromLatin1(what());
}

// --- construction ----------------------------------------------------------

Big::Big(const QString &text)
{
    parse(*this, text);
}

Big::Big(const char *text)
{
    if (!text)
        throw BigError(BigErrorCode::type);
    parse(*this, QString::fromUtf8(text));
}

Big::Big(const BigInt &value)
{
    parse(*this, QString::fromStdString(value.str()));
}

Big::Big(double value)
{
    if (!std::isfinite(value))
        throw BigError(BigErrorCode::type);
    // The shortest digits that read back as the same double, e.g. "1e-07"
    // (scientific: the plain form would spell out a large double's exact
    // binary value).
    char buf[64];
    // The longest result has 17 digits, a point, a sign and an exponent such as e-308, 24
    // characters in all, so the buffer cannot run out.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    parse(*this, QString::fromLatin1(buf, res.ptr - buf));
}

Big Big::zero()
{
    return Big();
}

Big Big::negated() const
{
    Big r = *this;
    r.m_s = -r.m_s;
    return r;
}

Big &Big::parse(Big &target, const QString &text)
{
    // Accepts -?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)? with ASCII digits only.
    const qsizetype len = text.size();
    qsizetype i = 0;
    const bool negative = len > 0 && text[0] == u'-';
    if (negative)
        ++i;
    const qsizetype start = i;
    qsizetype intDigits = 0;
    while (i < len && isAsciiDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    qsizetype pointAt = -1;
    qsizetype fracDigits = 0;
    if (i < len && text[i] == u'.') {
        pointAt = i++;
        while (i < len && isAsciiDigit(text[i])) {
            ++i;
            ++fracDigits;
        }
    }
    // A digit on one side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (intDigits == 0 && fracDigits == 0)
        throw BigError(BigErrorCode::type);
    const qsizetype mantissaEnd = i;
    bool hasExponent = false;
    qint64 exponent = 0;
    if (i < len && (text[i] == u'e' || text[i] == u'E')) {
        hasExponent = true;
        ++i;
        const bool expNegative = i < len && text[i] == u'-';
        if (i < len && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype expStart = i;
        while (i < len && isAsciiDigit(text[i]))
            ++i;
        if (i == expStart)
            throw BigError(BigErrorCode::type);
        // std::from_chars takes a leading minus but no plus, hence the sign is rebuilt. The range
        // check applies even to a zero mantissa, so 0e99999999999999999999 throws.
        const std::string expText = (expNegative ? "-" : "") + text.mid(expStart, i - expStart).toStdString();
        const auto res = std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        if (res.ec == std::errc::result_out_of_range)
            throw std::out_of_range("Big: exponent out of range");
    }
    // Leftover text, including a trailing space, is refused before target is touched.
    if (i != len)
        throw BigError(BigErrorCode::type);

    std::string digits;
    digits.reserve(static_cast<std::size_t>(mantissaEnd - start));
    for (qsizetype k = start; k < mantissaEnd; ++k) {
        if (k != pointAt)
            digits.push_back(static_cast<char>(text[k].unicode()));
    }

    // p: the number of digits before the decimal point.
    Wide p = pointAt >= 0 ? pointAt - start : static_cast<Wide>(digits.size());
    if (hasExponent)
        p += exponent;

    // Traced for "-0.0250e3": digits are 00250 and p is 1 + 3 = 4. The first non-zero digit is at
    // z = 2, so e = 4 - 2 - 1 = 1 and c = [2,5], which is -25.
    const std::size_t z = digits.find_first_not_of('0');
    target.m_s = negative ? -1 : 1;
    // The written exponent is dropped, giving zero its single form, but "-0" keeps its sign.
    if (z == std::string::npos) {
        target.m_c.assign(1, 0);
        target.m_e = 0;
        return target;
    }
    const std::size_t last = digits.find_last_not_of('0');
    target.m_e = toExponent(p - static_cast<Wide>(z) - 1);
    target.m_c.clear();
    target.m_c.reserve(last - z + 1);
    for (std::size_t k = z; k <= last; ++k)
        target.m_c.push_back(digits[k] - '0');
    return target;
}

// --- rounding --------------------------------------------------------------

Big &Big::_round(Big &x, qint64 sd, RoundingMode mode, bool more)
{
    Digits &xc = x.m_c;
    const qint64 n = static_cast<qint64>(xc.size());

    // No digit of x survives here, so the result is zero or one unit of the rounding position.
    // With sd = 0 the first digit decides: 0.6 to no decimals has e = -1 and becomes [1] with e =
    // 0. With sd below 0 the value is under a tenth of that unit, so only roundUp can raise it. A
    // half-even tie goes to zero, the even neighbour.
    if (sd < 1) {
        const bool nonZero = xc[0] != 0;
        const bool followers = std::any_of(xc.begin() + 1, xc.end(), [](int d) { return d != 0; });
        const bool up = (mode == RoundingMode::roundUp && (more || nonZero))
                        || (sd == 0
                            && ((mode == RoundingMode::roundHalfUp && xc[0] >= 5)
                                || (mode == RoundingMode::roundHalfEven
                                    && (xc[0] > 5 || (xc[0] == 5 && (more || followers))))));
        if (up) {
            // One unit of the rounding position.
            x.m_e = toExponent(static_cast<Wide>(x.m_e) - sd + 1);
            xc.assign(1, 1);
        } else {
            xc.assign(1, 0);
            x.m_e = 0;
        }
        return x;
    }

    // A shorter number is left as it is; no zeros are added.
    if (sd >= n)
        return x;

    const int d = xc[sd];
    bool up = false;
    // These cases rely on c having no trailing zeros. The dropped part then holds a non-zero
    // digit, so roundUp goes up, and a digit after d puts a half-even value above the tie. At an
    // exact tie the last kept digit decides: 2.5 becomes 2, 3.5 becomes 4.
    switch (mode) {
    case RoundingMode::roundDown:
        up = false;
        break;
    case RoundingMode::roundHalfUp:
        up = d >= 5;
        break;
    case RoundingMode::roundHalfEven:
        up = d > 5 || (d == 5 && (more || sd + 1 < n || (xc[sd - 1] % 2) == 1));
        break;
    case RoundingMode::roundUp:
        up = true;
        break;
    }
    xc.resize(static_cast<std::size_t>(sd));
    if (up) {
        // Carries through nines: 9.96 to two digits is cut to [9,9], becomes [1,0,0] with e raised
        // from 0 to 1, and is stripped to [1], which is 10.
        std::size_t k = xc.size() - 1;
        while (++xc[k] > 9) {
            xc[k] = 0;
            if (k == 0) {
                xc.insert(xc.begin(), 1);
                x.m_e = toExponent(static_cast<Wide>(x.m_e) + 1);
                break;
            }
            --k;
        }
    }
    stripTrailingZeros(xc);
    return x;
}

// --- comparison ------------------------------------------------------------

int Big::cmp(const Big &y) const
{
    const Big &x = *this;
    // Zeros are settled first, since their stored exponent 0 and possible minus sign would mislead
    // the tests below.
    const bool xZero = x.isZero();
    const bool yZero = y.isZero();
    if (xZero)
        return yZero ? 0 : -y.m_s;
    if (yZero)
        return x.m_s;
    if (x.m_s != y.m_s)
        return x.m_s;

    // Among negatives the larger magnitude is the smaller value: -20 has a higher exponent than
    // -3, yet the result is -1.
    const bool negative = x.m_s < 0;
    if (x.m_e != y.m_e)
        return ((x.m_e > y.m_e) != negative) ? 1 : -1;

    const std::size_t common = std::min(x.m_c.size(), y.m_c.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (x.m_c[i] != y.m_c[i])
            return ((x.m_c[i] > y.m_c[i]) != negative) ? 1 : -1;
    }
    // With all shared digits equal, the longer number has the larger magnitude, because its extra
    // digits do not end in zero: 1.52 against 1.5.
    if (x.m_c.size() == y.m_c.size())
        return 0;
    return ((x.m_c.size() > y.m_c.size()) != negative) ? 1 : -1;
}

size_t qHash(const Big &value, size_t seed) noexcept
{
    // Every zero hashes alike, whatever its sign; other values are normalised,
    // so equal values share their fields.
    if (value.c().front() == 0)
        return qHash(0, seed);
    return qHashMulti(seed, value.s(), value.e(), qHashRange(value.c().begin(), value.c().end()));
}

// --- arithmetic ------------------------------------------------------------

Big Big::add(const Big &y) const
{
    const Big &x = *this;
    // After negation the signs agree, so sub does the work and does not call back here.
    if (x.m_s != y.m_s)
        return x.sub(y.negated());
    if (x.isZero() || y.isZero()) {
        if (!y.isZero())
            return y;
        if (!x.isZero())
            return x;
        Big z;
        z.m_s = x.m_s;
        return z;
    }

    Digits a = x.m_c;
    Digits b = y.m_c;
    // Zeros in front of the smaller number line up the first digits, one zero per step of exponent
    // difference, so a wide gap costs memory. For 12.5 + 0.75, diff is 2 and 0.75 becomes
    // [0,0,7,5].
    const Wide diff = static_cast<Wide>(x.m_e) - y.m_e;
    qint64 e = std::max(x.m_e, y.m_e);
    if (diff > 0)
        padFront(b, diff);
    else if (diff < 0)
        padFront(a, -diff);

    // With a as the longer list, its digits beyond b are already part of the sum. In the example
    // the loop turns [0,0,7,5] and [1,2,5] into [1,3,2,5] with e = 1, which is 13.25.
    if (a.size() < b.size())
        std::swap(a, b);
    int carry = 0;
    for (std::size_t i = b.size(); i-- > 0;) {
        const int v = a[i] + b[i] + carry;
        a[i] = v % 10;
        carry = v / 10;
    }
    if (carry) {
        a.insert(a.begin(), carry);
        e = toExponent(static_cast<Wide>(e) + 1);
    }
    stripTrailingZeros(a);

    Big r;
    r.m_c = std::move(a);
    r.m_e = e;
    r.m_s = x.m_s;
    return r;
}

Big Big::sub(const Big &y) const
{
    const Big &x = *this;
    if (x.m_s != y.m_s)
        return x.add(y.negated());
    if (x.isZero() || y.isZero()) {
        if (!y.isZero())
            return y.negated();
        if (!x.isZero())
            return x;
        return zero();
    }

    Digits a = x.m_c;
    Digits b = y.m_c;
    const Wide diff = static_cast<Wide>(x.m_e) - y.m_e;
    Wide e = std::max(x.m_e, y.m_e);
    if (diff > 0)
        padFront(b, diff);
    else if (diff < 0)
        padFront(a, -diff);

    // Aligned at the front, the lists compare like the magnitudes.
    int sign = x.m_s;
    // Taking the smaller magnitude from the larger leaves no borrow at the front; the swap is paid
    // for by flipping the sign.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())) {
        std::swap(a, b);
        sign = -sign;
    }
    // In 1 - 0.75, a grows from [1] to [1,0,0] to give the borrow somewhere to start. The
    // difference is [0,2,5]; dropping one leading zero lowers e from 0 to -1, giving 0.25.
    if (a.size() < b.size())
        a.resize(b.size(), 0);

    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        int v = a[i] - borrow - (i < b.size() ? b[i] : 0);
        borrow = v < 0 ? 1 : 0;
        a[i] = v + 10 * borrow;
    }

    stripTrailingZeros(a);
    const auto firstNonZero = std::find_if(a.begin(), a.end(), [](int d) { return d != 0; });
    if (firstNonZero == a.end())
        return zero();
    e -= firstNonZero - a.begin();
    a.erase(a.begin(), firstNonZero);

    Big r;
    r.m_c = std::move(a);
    r.m_e = toExponent(e);
    r.m_s = sign;
    return r;
}

Big Big::times(const Big &y) const
{
    const Big &x = *this;
    Big r;
    r.m_s = x.m_s == y.m_s ? 1 : -1;
    // The product of zero keeps the sign set above, so it may be a negative zero.
    if (x.isZero() || y.isZero())
        return r;

    Wide e = static_cast<Wide>(x.m_e) + y.m_e;
    const Digits &a = x.m_c.size() >= y.m_c.size() ? x.m_c : y.m_c; // longer
    const Digits &b = x.m_c.size() >= y.m_c.size() ? y.m_c : x.m_c; // shorter
    Digits c(a.size() + b.size(), 0);
    // School method: each digit of the shorter list, from the right, adds its
    // products with the longer list into the positions it covers.
    for (std::size_t i = b.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = a.size(); j-- > 0;) {
            const int v = c[i + j + 1] + b[i] * a[j] + carry;
            c[i + j + 1] = v % 10;
            carry = v / 10;
        }
        // Rows further right have not written to c[i], so it is still 0 and receives a single
        // digit, as a carry is at most 9.
        c[i] += carry;
    }
    // The product of two leading digits may or may not carry into the extra place. 25 * 5 fills
    // it, giving [1,2,5] and e = 2; 2 * 3 gives [0,6], so the zero goes and e stays 0.
    if (c.front() != 0)
        ++e;
    else
        c.erase(c.begin());
    stripTrailingZeros(c);

    r.m_c = std::move(c);
    r.m_e = toExponent(e);
    return r;
}

Big Big::div(const Big &y) const
{
    const Big &x = *this;
    if (y.isZero())
        throw BigError(BigErrorCode::divByZero);
    Big q;
    q.m_s = x.m_s == y.m_s ? 1 : -1;
    if (x.isZero())
        return q;

    Wide qe = static_cast<Wide>(x.m_e) - y.m_e;
    Wide p = divPlaces + qe + 1; // significant digits up to the last kept place
    if (p < 0)
        return q; // the whole quotient lies below half a unit of the last place
    // Called only for its exception, so an exponent out of range fails before the digit loop
    // starts.
    toExponent(qe);

    const Digits &a = x.m_c;
    const Digits &b = y.m_c;
    const std::size_t al = a.size();
    const std::size_t bl = b.size();
    // One digit more than p, because the first may turn out to be zero and rounding needs the
    // digit after the last kept one.
    const Wide maxDigits = p + 1;

    // Starts with as many digits of x as y has, filled up with zeros. Both lists then begin with a
    // non-zero digit, so the first quotient digit cannot exceed 9.
    Digits r(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(al, bl)));
    r.resize(bl, 0);
    std::size_t next = bl; // next digit of x to bring down
    Digits qc;
    for (;;) {
        int n = 0;
        while (!lessThan(r, b)) {
            subtractInPlace(r, b);
            ++n;
        }
        qc.push_back(n);
        // Stops when the division comes out exactly or the digit limit is reached; 1 / 3 would
        // otherwise never end.
        if ((next >= al && r.empty()) || static_cast<Wide>(qc.size()) >= maxDigits)
            break;
        r.push_back(next < al ? a[next] : 0);
        ++next;
        // lessThan needs a remainder without leading zeros; at most one appears, when a zero is
        // brought down onto an empty remainder.
        if (r.front() == 0)
            r.erase(r.begin());
    }
    // Digits of x not yet brought down count as well, since x does not end in zero.
    const bool more = !r.empty() || next < al;

    // Dropping the zero moves the first digit one place right, so p shrinks too and the last kept
    // place remains the twentieth decimal. For 1 / 3, qe goes from 0 to -1 and p from 21 to 20.
    if (qc.front() == 0 && qc.size() > 1) {
        qc.erase(qc.begin());
        --qe;
        --p;
    }
    q.m_c = std::move(qc);
    q.m_e = toExponent(qe);
    if (static_cast<Wide>(q.m_c.size()) > p)
        _round(q, static_cast<qint64>(p), RoundingMode::roundHalfUp, more);
    stripTrailingZeros(q.m_c);
    return q;
}

// --- texts -----------------------------------------------------------------

QString Big::toString() const
{
    return stringify(m_c, m_e, m_s, m_e <= ne || m_e >= pe, m_c.front() != 0);
}

QString Big::toStringAsFixed(int dp) const
{
    if (dp < 0 || dp > maxPlaces)
        throw BigError(BigErrorCode::dp);
    Big copy = *this;
    const Wide sd = static_cast<Wide>(dp) + m_e + 1;
    // A sum beyond 64 bits is capped; that is still more digits than the list holds, so nothing is
    // rounded away.
    _round(copy, sd > kMaxExp ? kMaxExp : static_cast<qint64>(sd));
    // Computed again because rounding can change the exponent: 9.99 with dp = 1 becomes [1] with e
    // = 1, needs 1 + 1 + 1 = 3 digits and prints as 10.0.
    const Wide wanted = static_cast<Wide>(dp) + copy.m_e + 1;
    if (wanted > static_cast<Wide>(copy.m_c.size()))
        copy.m_c.resize(digitCount(wanted), 0);
    return stringify(copy.m_c, copy.m_e, copy.m_s, false, m_c.front() != 0);
}

double Big::toNumber() const
{
    const double sign = m_s < 0 ? -1.0 : 1.0;
    if (isZero())
        return sign * 0.0;
    // Far outside the double range the answer is known without reading digits.
    if (m_e > 400)
        return sign * std::numeric_limits<double>::infinity();
    if (m_e < -400)
        return sign * 0.0;
    const std::string text = stringify(m_c, m_e, m_s, true, true).toStdString();
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars leaves value unchanged on a range error, so the exponent's sign tells
    // overflow from underflow.
    if (res.ec == std::errc::result_out_of_range)
        return m_e > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
    return value;
}
