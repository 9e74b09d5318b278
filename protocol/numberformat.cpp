#include "numberformat.h"

#include <QVarLengthArray>

#include <algorithm>

#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>

namespace varo {

const QLocale &turkishLocale()
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr;
}

namespace {

struct Picture {
    QString prefix;
    QString suffix;
    int minInt = 0;     // count of '0' before the point
    int minFrac = 0;    // count of '0' after the point
    int maxFrac = 0;    // count of '0' or '#' after the point
    bool grouping = false;
    bool hasPoint = false;
};

Picture parsePicture(const QString &s)
{
    Picture p;
    int i = 0;
    const int n = int(s.size());
    auto isDigitChar = [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; };
    // Prefix: everything before the first digit placeholder.
    while (i < n && !isDigitChar(s[i])) {
        if (s[i] == u'"' || s[i] == u'\'') {
            const QChar q = s[i++];
            while (i < n && s[i] != q)
                p.prefix += s[i++];
            ++i;
        } else {
            p.prefix += s[i++];
        }
    }
    bool afterPoint = false;
    for (; i < n && isDigitChar(s[i]); ++i) {
        const QChar c = s[i];
        if (c == u'.') {
            afterPoint = true;
            p.hasPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                p.grouping = true;
        } else if (!afterPoint) {
            if (c == u'0')
                ++p.minInt;
        } else {
            ++p.maxFrac;
            if (c == u'0')
                p.minFrac = p.maxFrac;
        }
    }
    while (i < n) {
        if (s[i] == u'"' || s[i] == u'\'') {
            const QChar q = s[i++];
            while (i < n && s[i] != q)
                p.suffix += s[i++];
            ++i;
        } else {
            p.suffix += s[i++];
        }
    }
    return p;
}

// Digits of |value| rounded to `decimals` places, half away from zero, from
// the 15-significant-digit decimal form. Returns integer digits and fraction
// digits separately.
void decimalDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    const double a = std::fabs(value);
    // Exact decimal text of the value to 15 significant digits, no exponent.
    QString s = QString::number(a, 'e', 14);  // d.dddddddddddddde[+-]xx
    const int ePos = int(s.indexOf(u'e'));
    const int exp = s.mid(ePos + 1).toInt();
    QString mant = s.left(ePos);
    mant.remove(u'.');  // 15 digits
    // Decimal point sits after digit index exp (0-based: after 1 + exp digits).
    int pointPos = 1 + exp;
    if (pointPos <= 0) {
        mant = QString(-pointPos, u'0') + mant;
        pointPos = 0;
    } else if (pointPos > mant.size()) {
        mant += QString(pointPos - int(mant.size()), u'0');
    }
    QString ip = mant.left(pointPos);
    QString fp = mant.mid(pointPos);
    if (fp.size() < decimals + 1)
        fp += QString(decimals + 1 - int(fp.size()), u'0');
    const bool roundUp = fp[decimals] >= u'5';
    fp.truncate(decimals);
    QString all = ip + fp;
    if (roundUp) {
        int k = int(all.size()) - 1;
        while (k >= 0) {
            if (all[k] == u'9') {
                all[k] = u'0';
                --k;
            } else {
                all[k] = QChar(all[k].unicode() + 1);
                break;
            }
        }
        if (k < 0)
            all.prepend(u'1');
    }
    intPart = all.left(all.size() - decimals);
    fracPart = all.right(decimals);
    // Strip leading zeros of the integer part.
    int lz = 0;
    while (lz < intPart.size() && intPart[lz] == u'0')
        ++lz;
    intPart = intPart.mid(lz);
}

}  // namespace

namespace {

// The same rounding on integers, for the sizes money takes: the 15 digits of
// the decimal form as one integer D with its power of ten, the first dropped
// digit deciding. The result N / 10^decimals is the exact decimal the text
// form spells, and one correctly rounded division gives the double nearest
// to it, as reading that text back does. Every price of a long list is
// rounded this way; the text form cost a fifth of building it.
bool roundOnIntegers(double a, int decimals, double &out)
{
    static constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                              10000000000, 100000000000, 1000000000000, 10000000000000,
                                              100000000000000, 1000000000000000, 10000000000000000};
    if (decimals < 0 || decimals > 6 || !(a < 1e12))
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);  // d.dddddddddddddde[+-]xx
    if (r.ec != std::errc() || r.ptr - buf < 19 || buf[1] != '.' || buf[16] != 'e')
        return false;
    std::int64_t d = buf[0] - '0';
    for (int i = 2; i < 16; ++i)
        d = d * 10 + (buf[i] - '0');
    int exp = 0;
    if (std::from_chars(buf[17] == '+' ? buf + 18 : buf + 17, r.ptr, exp).ec != std::errc())
        return false;
    // a = d * 10^(exp - 14); wanted: d * 10^k rounded to an integer.
    const int k = exp - 14 + decimals;
    std::int64_t n;
    if (k >= 0) {
        if (k > 16 || d > (std::int64_t(1) << 53) / kPow10[k])
            return false;
        n = d * kPow10[k];
    } else if (-k > 16) {
        n = 0;  // even the first dropped digit is a leading zero
    } else {
        n = d / kPow10[-k];
        if ((d / kPow10[-k - 1]) % 10 >= 5)
            ++n;
    }
    if (n > (std::int64_t(1) << 53))
        return false;
    out = double(n) / double(kPow10[decimals]);
    return true;
}

}  // namespace

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (double r; roundOnIntegers(std::fabs(value), decimals, r))
        return value < 0 ? -r : r;
    QString ip, fp;
    decimalDigits(value, decimals, ip, fp);
    const QString text = (value < 0 ? QStringLiteral("-") : QString()) + (ip.isEmpty() ? QStringLiteral("0") : ip)
                         + (decimals > 0 ? QStringLiteral(".") + fp : QString());
    return text.toDouble();
}

namespace {

// A picture's sections, parsed once: a grid formats every money cell with
// the same one or two pictures.
struct Pictures {
    QString text;
    Picture pos, neg, zero;
    bool hasNeg = false, hasZero = false;
};

// The locale's separators, read once for the locale last asked for.
struct Separators {
    QLocale locale;
    QString group, minus, point;
};

const Separators &separators(const QLocale &locale)
{
    thread_local Separators last{QLocale::c(), QString(QLocale::c().groupSeparator()),
                                 QString(QLocale::c().negativeSign()), QString(QLocale::c().decimalPoint())};
    if (!(last.locale == locale))
        last = {locale, locale.groupSeparator(), locale.negativeSign(), locale.decimalPoint()};
    return last;
}

const Pictures &parsedPictures(const QString &picture)
{
    thread_local Pictures last;
    thread_local bool filled = false;
    if (!filled || last.text != picture) {
        const QStringList sections = picture.split(u';');
        last.text = picture;
        last.pos = parsePicture(sections.value(0));
        last.hasNeg = sections.size() > 1 && !sections[1].isEmpty();
        last.neg = last.hasNeg ? parsePicture(sections[1]) : Picture();
        last.hasZero = sections.size() > 2 && !sections[2].isEmpty();
        last.zero = last.hasZero ? parsePicture(sections[2]) : Picture();
        filled = true;
    }
    return last;
}

// decimalDigits on a buffer of ASCII digits: the same digits, with none of
// the intermediate strings.
using Digits = QVarLengthArray<char, 64>;

void decimalDigitsAscii(double value, int decimals, Digits &intPart, Digits &fracPart)
{
    const double a = std::fabs(value);
    // The 15 significant digits Qt writes for 'e' with 14 decimals: taken
    // from 17 correctly rounded ones, unless those end in 50, where the two
    // roundings may part (a tie or near one); then from Qt's own text.
    char buf[40];
    int m = 0;
    int exp = 0;
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16);
    bool taken = false;
    if (r.ec == std::errc() && buf[1] == '.' && buf[18] == 'e' && !(buf[17] == '0' && buf[16] == '5')) {
        if (std::from_chars(buf[19] == '+' ? buf + 20 : buf + 19, r.ptr, exp).ec == std::errc()) {
            char d[16];
            d[0] = buf[0];
            for (int i = 1; i < 15; ++i)
                d[i] = buf[i + 1];
            if (buf[16] >= '5') {  // round the 17 digits to 15
                int k = 14;
                while (k >= 0 && d[k] == '9')
                    d[k--] = '0';
                if (k >= 0) {
                    ++d[k];
                } else {
                    d[0] = '1';  // 9.99..e+x becomes 1.00..e+(x+1)
                    ++exp;
                }
            }
            std::memcpy(buf, d, 15);
            m = 15;
            taken = true;
        }
    }
    if (!taken) {
        const QByteArray e = QByteArray::number(a, 'e', 14);  // d.dddddddddddddde[+-]xx
        const qsizetype ePos = e.indexOf('e');
        qsizetype i = ePos + 1;
        const bool negative = i < e.size() && e[i] == '-';
        if (i < e.size() && (e[i] == '-' || e[i] == '+'))
            ++i;
        exp = 0;
        for (; i < e.size(); ++i)
            exp = exp * 10 + (e[i] - '0');
        if (negative)
            exp = -exp;
        m = 0;
        for (qsizetype j = 0; j < ePos; ++j)
            if (e[j] != '.')
                buf[m++] = e[j];
    }
    Digits all;
    int pointPos = 1 + exp;
    if (pointPos <= 0) {
        all.insert(all.end(), -pointPos, '0');
        pointPos = 0;
    }
    all.append(buf, m);
    if (pointPos > all.size())
        all.insert(all.end(), pointPos - int(all.size()), '0');
    // Integer digits, then the fraction padded to one digit past the kept ones.
    const int fracHave = int(all.size()) - pointPos;
    if (fracHave < decimals + 1)
        all.insert(all.end(), decimals + 1 - fracHave, '0');
    const bool roundUp = all[pointPos + decimals] >= '5';
    all.resize(pointPos + decimals);
    if (roundUp) {
        int k = int(all.size()) - 1;
        while (k >= 0) {
            if (all[k] == '9') {
                all[k] = '0';
                --k;
            } else {
                ++all[k];
                break;
            }
        }
        if (k < 0)
            all.insert(all.begin(), '1');
    }
    const int intLen = int(all.size()) - decimals;
    int lz = 0;
    while (lz < intLen && all[lz] == '0')
        ++lz;
    intPart.clear();
    intPart.append(all.constData() + lz, intLen - lz);
    fracPart.clear();
    fracPart.append(all.constData() + intLen, decimals);
}

}  // namespace

QString formatFloat(const QString &picture, double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Pictures &pictures = parsedPictures(picture);
    const Picture *pic = &pictures.pos;
    bool negSection = false;
    if (value < 0 && pictures.hasNeg) {
        pic = &pictures.neg;
        negSection = true;
    }
    Digits ip, fp;
    decimalDigitsAscii(value, pic->maxFrac, ip, fp);
    const bool isZero = ip.isEmpty() && std::all_of(fp.begin(), fp.end(), [](char c) { return c == '0'; });
    if (isZero && pictures.hasZero) {
        pic = &pictures.zero;
        negSection = true;  // the zero section carries its own sign, none
        decimalDigitsAscii(0.0, pic->maxFrac, ip, fp);
    }
    // Optional trailing fraction digits.
    while (fp.size() > pic->minFrac && fp.back() == '0')
        fp.removeLast();
    if (ip.size() < pic->minInt)
        ip.insert(ip.begin(), pic->minInt - int(ip.size()), '0');
    const Separators &seps = separators(locale);
    const QString sep = pic->grouping && ip.size() > 3 ? seps.group : QString();
    const QString minus = value < 0 && !negSection && !isZero ? seps.minus : QString();
    const QString point = fp.isEmpty() ? QString() : seps.point;
    QString out;
    out.reserve(pic->prefix.size() + minus.size() + ip.size() * (1 + sep.size()) + point.size() + fp.size()
                + pic->suffix.size());
    out += pic->prefix;
    out += minus;
    const int n = int(ip.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && !sep.isEmpty() && (n - i) % 3 == 0)
            out += sep;
        out += QLatin1Char(ip[i]);
    }
    out += point;
    out += QLatin1StringView(fp.constData(), fp.size());
    out += pic->suffix;
    return out;
}

double IkiHaneyeYuvarla(double x)
{
    const QLocale &loc = turkishLocale();
    QString s = formatFloat(QStringLiteral("#,###,##.00"), x, loc);
    s.remove(loc.groupSeparator());
    // Below 1 the picture leaves out the leading zero (",50"); the locale
    // reader wants a digit in front.
    const QString dec = loc.decimalPoint();
    if (s.startsWith(dec))
        s.prepend(QLatin1Char('0'));
    else if (s.startsWith(QLatin1Char('-') + dec))
        s.insert(1, QLatin1Char('0'));
    bool ok = false;
    const double v = loc.toDouble(s, &ok);
    return ok ? v : roundHalfAwayFromZero(x, 2);
}

}  // namespace varo
