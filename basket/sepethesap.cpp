/*
 * Turns the basket's selected lines into the totals the tab shows, and holds the tab's pure rules:
 * the opening delivery choice, the send checks and their warnings, the confirmation text and the
 * delete explanation. Each function works on plain values or a read-only data set, so none touches
 * a widget.
 */
#include "basket/sepethesap.h"

#include "catalogue/para.h"
#include "protocol/dataset.h"
#include "protocol/numberformat.h"

namespace varo::sepet {

namespace {

// The two-place rounding of the money texts (halves away from zero), done on
// numbers: the text form cost more than the rest of a basket's reload. A
// total that rounds to nothing is zero, not minus zero.
double IkiHaneyeYuvarla(double x)
{
    // Rounding can yield a negative zero (for example a tiny negative sum), and the comparison
    // treats it as equal to 0, so the function returns a positive zero instead.
    const double r = roundHalfAwayFromZero(x, 2);
    return r == 0 ? 0.0 : r;
}

}  // namespace

// The tax is the rounded gross minus the net, so the net plus the tax rounds back to that gross.
// For example, 100 and 10 give a net of 90 and a gross of round(106.2) = 106.20. That makes the
// tax about 16.20 and the grand total 106.20.
SepetToplami toplamlardan(double toplam, double indirim)
{
    SepetToplami t;
    t.toplam = toplam;
    t.indirim = indirim;
    t.araToplam = IkiHaneyeYuvarla(toplam - indirim);
    t.vergi = IkiHaneyeYuvarla(t.araToplam * kSabitKdvCarpani) - t.araToplam;
    t.genelToplam = IkiHaneyeYuvarla(t.araToplam + t.vergi);
    return t;
}

SepetToplami SepetToplamlariHesapla(const DataSet &sepet)
{
    // A closed table, such as one after bosalt, gives all-zero totals instead of reading fields.
    if (!sepet.isActive())
        return toplamlardan(0, 0);
    const Field *sec = sepet.findField(QStringLiteral("SEC"));
    const Field *tutar = sepet.findField(QStringLiteral("TUTAR"));
    const Field *indirim = sepet.findField(QStringLiteral("INDIRIMTUTAR"));
    double a = 0, b = 0;
    // Without a SEC field no line counts as selected, so both sums stay 0.
    if (sec) {
        for (int r = 0; r < sepet.recordCount(); ++r) {
            // A null SEC, or any value other than 1, leaves the line out.
            if (sec->isNull(r) || sec->intAt(r) != 1)
                continue;
            // The sum is rounded after each addition, so the total matches adding the two-place
            // amounts one by one.
            if (tutar && !tutar->isNull(r))
                a = IkiHaneyeYuvarla(a + tutar->doubleAt(r));
            if (indirim && !indirim->isNull(r))
                b = IkiHaneyeYuvarla(b + indirim->doubleAt(r));
        }
    }
    return toplamlardan(a, b);
}

QString paraYazisi(double tutar)
{
    return formatFloat(QStringLiteral("#,###,##0.00"), tutar, turkishLocale());
}

int teslimOnSecimi(int modSayisi)
{
    if (modSayisi <= 0)
        return -1;
    // For example, three modes give 1 (the second), one mode gives 0, and zero modes give -1.
    return modSayisi > 1 ? 1 : 0;
}

GonderEngeli gonderKontrol(const GonderDurumu &d)
{
    if (!d.seciliSatirVar)
        return GonderEngeli::ParcaYok;
    if (d.teslimIndex < 0)
        return GonderEngeli::TeslimYok;
    if (d.kargoTuruIndex < 0)
        return GonderEngeli::KargoTuruYok;
    // Index 0 is the combo's blank first entry, so it fails here just as -1 (nothing chosen) does.
    if (d.kargoIndex <= 0)
        return GonderEngeli::KargoYok;
    return GonderEngeli::Yok;
}

QString engelMetni(GonderEngeli e)
{
    switch (e) {
    case GonderEngeli::ParcaYok: return QStringLiteral("Gönderilecek Parça Yok ");
    case GonderEngeli::TeslimYok: return QStringLiteral("Lütfen Teslim Durumu Seçiniz !");
    case GonderEngeli::KargoTuruYok: return QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
    case GonderEngeli::KargoYok: return QStringLiteral("Lütfen Kargo  Seçiniz !");
    case GonderEngeli::Yok: break;
    }
    return {};
}

QString siparisOzetiMetni(const SiparisOzeti &o)
{
    const QStringList satirlar = {
        QStringLiteral("Kullanıcı: ") + o.kullanici,
        QStringLiteral("Cari     : ") + o.cari,
        QStringLiteral("Teslim   : ") + o.teslim,
        QStringLiteral("Kargo    : ") + o.kargoTuru,
        QStringLiteral("Tutar    : ") + o.tutar,
        QStringLiteral("Kargo    : ") + o.kargo,
        QStringLiteral("Açıklama : ") + o.aciklama,
    };
    // The lines are joined with CRLF.
    return satirlar.join(QStringLiteral("\r\n"));
}

QString silmeAciklamasi(const QString &barkod, const QString &stokadi)
{
    return barkod + QLatin1Char('-') + stokadi;
}

}  // namespace varo::sepet
