/*
 * Figures for the history windows, computed from plain values: money texts in the Turkish locale,
 * order totals with 18 per cent tax, the statement's running balance and footer marks, the kind of
 * a movement, a net price and the combined note text. ToplamlariHesapla and BakiyeHesapla walk a
 * DataSet with its controls disabled and enable them again at the end.
 */
#include "history/hesaplar.h"

#include "protocol/dataset.h"
#include "protocol/numberformat.h"

namespace varo::gecmis {

QString paraYazisi(double x)
{
    return formatFloat(QStringLiteral("#,###,##0.00"), x, turkishLocale());
}

QString genelToplamYazisi(double x)
{
    return formatFloat(kGenelToplamFormati, x, turkishLocale());
}

Toplamlar toplamlariHesapla(double brut, double indirim)
{
    Toplamlar t;
    t.aratoplam = brut;
    t.indirim = indirim;
    t.net = IkiHaneyeYuvarla(brut - indirim);
    // Tax is the rounded gross-with-tax less the net. For example, brut 100 and indirim 10 give
    // net 90, vergi 106.2 - 90 = 16.2 and genel 106.2.
    t.vergi = IkiHaneyeYuvarla(t.net * 1.18) - t.net;
    t.genel = IkiHaneyeYuvarla(t.net + t.vergi);
    return t;
}

Toplamlar ToplamlariHesapla(DataSet &ds)
{
    double brut = 0, indirim = 0;
    ds.disableControls();
    const Field *tutar = ds.findField(QStringLiteral("TUTAR"));
    const Field *ind = ds.findField(QStringLiteral("INDIRIMTUTAR"));
    ds.first();
    while (!ds.eof()) {
        // Rounded at each addition rather than once at the end.
        brut = IkiHaneyeYuvarla(brut + (tutar ? tutar->asFloat() : 0.0));
        indirim = IkiHaneyeYuvarla(indirim + (ind ? ind->asFloat() : 0.0));
        ds.next();
    }
    const Toplamlar t = toplamlariHesapla(brut, indirim);
    ds.enableControls();
    return t;
}

QString bakiyeIsareti(double bakiye)
{
    if (bakiye > 0)
        return QStringLiteral("B");
    if (bakiye < 0)
        return QStringLiteral("A");
    return QStringLiteral(" ");
}

void BakiyeHesapla(DataSet &ds)
{
    ds.disableControls();
    Field *borc = ds.fieldByName(QStringLiteral("BORC"));
    Field *alacak = ds.fieldByName(QStringLiteral("ALACAK"));
    Field *bakiye = ds.fieldByName(QStringLiteral("BAKIYE"));
    Field *d = ds.fieldByName(QStringLiteral("D"));
    double toplam = 0;
    for (int r = 0; r < ds.recordCount(); ++r) {
        // A first row with debit 100 gives BAKIYE 100 and "B"; a second row with credit 150 then
        // gives -50 and "A".
        toplam = toplam + (borc->doubleAt(r) - alacak->doubleAt(r));
        bakiye->setValue(r, toplam);
        d->setValue(r, bakiyeIsareti(toplam));
    }
    ds.first();
    ds.enableControls();
}

double ekstreFarki(const QString &borcYazisi, const QString &alacakYazisi)
{
    auto sayi = [](const QString &t) {
        bool ok = false;
        const double v = turkishLocale().toDouble(t.trimmed(), &ok);
        return ok ? v : 0.0;
    };
    return sayi(borcYazisi) - sayi(alacakYazisi);
}

// Zero, -0 included, returns "0" before the locale is used. Any other value gets up to 15
// significant digits with the Turkish decimal comma, so 12.5 reads "12,5".
QString farkYazisi(double fark)
{
    // The shortest general form, as a number turned into text would read.
    if (fark == 0)
        return QStringLiteral("0");
    return turkishLocale().toString(fark, 'g', 15);
}

QString farkIsareti(const QString &farkMetni)
{
    bool ok = false;
    const double v = turkishLocale().toDouble(farkMetni.trimmed(), &ok);
    if (!ok)
        return QStringLiteral("B");
    return bakiyeIsareti(v);
}

int EvrakTuru(const QString &turAdi)
{
    // Exact, case-sensitive match, so "tahsilat" falls through to 0, while "Satış Faturası" gives
    // 2 through contains.
    if (turAdi == QLatin1String("Tediye") || turAdi == QLatin1String("Tahsilat"))
        return evrakTahsilat;
    if (turAdi.contains(QLatin1String("Fatura")))
        return evrakFatura;
    return evrakYok;
}

NetFiyat NetFiyatHesapla(double fiyat, double iskonto)
{
    NetFiyat n;
    // A discount of 0 or less keeps the price. For example, 200 at 10 gives net 180 and kdvDahil
    // 212.4.
    n.net = iskonto > 0 ? fiyat - fiyat * iskonto / 100.0 : fiyat;
    n.kdvDahil = n.net * 1.18;
    return n;
}

bool saticiNotuGizli(int musteriTipi)
{
    return musteriTipi == 0 || musteriTipi == 3 || musteriTipi == 4;
}

QString bizimNotuIle(const QString &bizimMesaj, const QString &saticiNotu)
{
    if (saticiNotu.trimmed().isEmpty())
        return bizimMesaj;
    QString s = bizimMesaj;
    // An empty own note gets no leading line break, so the rule starts the text.
    if (!s.isEmpty())
        s += QLatin1Char('\n');
    s += QStringLiteral("----------------------\nSatıcı Notu:\n") + saticiNotu;
    return s;
}

}  // namespace varo::gecmis
