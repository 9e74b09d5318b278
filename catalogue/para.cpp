/*
 * Turns money texts into numbers and back, and keeps the add-to-basket price line's totals in
 * step. Server cost texts are read with a point as decimal mark, while user input may use Turkish
 * grouping or a point decimal. FiyatSatiri derives its discounted, VAT-inclusive and line totals
 * only from its own fields.
 */
#include "catalogue/para.h"

#include "protocol/numberformat.h"

namespace varo::katalog {

// Spaces, no-break spaces, the TL mark and both currency marks are stripped, and the server's
// point becomes turkishLocale's decimal mark before that locale parses it. Example: "12.50 $" with
// usdKur 30 gives 12.5 / 1.18 = 10.593…, times 30 = 317.79…, then IkiHaneyeYuvarla. With no
// currency mark the rate stays 1.
std::optional<double> MaliyetFiyatiHesapla(const QString &maliyet, double usdKur, double eurKur)
{
    double kur = 1.0;
    if (maliyet.contains(QLatin1Char('$')))
        kur = usdKur;
    if (maliyet.contains(QChar(0x20AC)))
        kur = eurKur;
    QString s = maliyet;
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.replace(QLatin1Char('.'), turkishLocale().decimalPoint());
    s.remove(QStringLiteral("TL"));
    s.remove(QLatin1Char('$'));
    s.remove(QChar(0x20AC));
    bool ok = false;
    const double n = turkishLocale().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return IkiHaneyeYuvarla(n / 1.18 * kur);
}

namespace {

// Digits with points between whole groups of three: "1.234.567".
bool gruplu(const QString &s)
{
    // Examples: "1.234.567" splits into "1", "234" and "567" and passes, "1234.567" fails because
    // its first group is longer than three, and "1..234" fails on an empty group.
    const QStringList parcalar = s.split(QLatin1Char('.'));
    for (int i = 0; i < parcalar.size(); ++i) {
        const QString &p = parcalar[i];
        if (p.isEmpty() || (i > 0 && p.size() != 3) || (i == 0 && p.size() > 3))
            return false;
    }
    return true;
}

bool rakamlar(const QString &s)
{
    // Only ASCII digits pass, so digits of other scripts are refused. An empty string passes,
    // which lets an absent fraction through.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return false;
    return true;
}

}  // namespace

std::optional<double> paraMetniOku(const QString &metin)
{
    QString s = metin.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    bool eksi = false;
    if (s.startsWith(QLatin1Char('-'))) {
        eksi = true;
        s.remove(0, 1);
    }
    if (s.isEmpty())
        return std::nullopt;
    QString tam = s, kesir;
    // A comma always marks the fraction: "1.234,56" gives tam "1234" and kesir "56". With no
    // comma, a single point is the decimal mark ("12.5" is 12.5), and several points must form
    // whole groups ("1.234.567").
    const int virgul = int(s.indexOf(QLatin1Char(',')));
    if (virgul >= 0) {
        tam = s.left(virgul);
        kesir = s.mid(virgul + 1);
        if (kesir.contains(QLatin1Char(',')) || kesir.contains(QLatin1Char('.')))
            return std::nullopt;
        if (tam.contains(QLatin1Char('.'))) {
            if (!gruplu(tam))
                return std::nullopt;
            tam.remove(QLatin1Char('.'));
        }
    } else if (const qsizetype noktalar = s.count(QLatin1Char('.')); noktalar == 1) {
        const int nokta = int(s.indexOf(QLatin1Char('.')));
        tam = s.left(nokta);
        kesir = s.mid(nokta + 1);
    } else if (noktalar > 1) {
        if (!gruplu(s))
            return std::nullopt;
        tam.remove(QLatin1Char('.'));
    }
    // An input such as ",5" leaves tam empty, so it reads as 0.5.
    if (tam.isEmpty())
        tam = QStringLiteral("0");
    if (!rakamlar(tam) || !rakamlar(kesir) || (virgul >= 0 && kesir.isEmpty() && tam.isEmpty()))
        return std::nullopt;
    bool ok = false;
    const double v = (tam + (kesir.isEmpty() ? QString() : QLatin1Char('.') + kesir)).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return eksi ? -v : v;
}

QString maliyetGosterimi(const QString &maliyet)
{
    const QString t = maliyet.trimmed();
    // Only the text before the first space is the number. The rest, together with its space, is
    // appended unchanged after formatting.
    const int bosluk = int(t.indexOf(QLatin1Char(' ')));
    const QString sayi = bosluk < 0 ? t : t.left(bosluk);
    bool ok = false;
    const double v = sayi.toDouble(&ok);  // the server's point, never a group mark
    if (!ok)
        return maliyet;
    return formatFloat(QStringLiteral("#,###,##0.00"), v, turkishLocale()) + (bosluk < 0 ? QString() : t.mid(bosluk));
}

void FiyatSatiri::GenelTutarHesapla()
{
    geneltutar = IkiHaneyeYuvarla(double(adet) * kdvlifiyat);
}

void FiyatSatiri::TutarHesapla()
{
    // Example: birimfiyat 100, indoran 10, kdvoran 18 and adet 3 give a discount of 10, indtutar
    // 90, kdvdahiltutar 106.2 and geneltutar 318.6. A rate at or below 0.0001 skips the discount.
    double p = birimfiyat;
    if (indoran > 0.0001)
        p = p - IkiHaneyeYuvarla(birimfiyat * indoran / 100.0);
    indtutar = p;
    kdvdahiltutar = IkiHaneyeYuvarla((kdvoran / 100.0 + 1.0) * indtutar);
    geneltutar = IkiHaneyeYuvarla(kdvdahiltutar * double(adet));
}

void FiyatSatiri::adetDegistir(int yeni)
{
    // TutarHesapla runs last, so the geneltutar it computes replaces the one taken from
    // kdvlifiyat.
    yeni = qBound(enAzAdet, yeni, enCokAdet);
    if (yeni == adet)
        return;
    adet = yeni;
    GenelTutarHesapla();
    TutarHesapla();
}

}  // namespace varo::katalog
