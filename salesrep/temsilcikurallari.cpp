/*
 * Turns rows of the customer DataSet into what the selection window shows and stores. It reads
 * account numbers, writes the chosen customer into the session and builds the info panel's texts.
 * It also builds report requests, names the saved report files, reads report streams in blocks and
 * checks that a report arrived whole. Every reader checks both the column and the row first, so a
 * missing column, an out-of-range row or a null gives an empty text or 0 instead of failing.
 */
#include "salesrep/temsilcikurallari.h"

#include "protocol/dataset.h"
#include "protocol/numberformat.h"
#include "protocol/transferobjects.h"

#include <QDir>
#include <QIODevice>

#include <limits>

namespace varo::temsilci {

namespace {

const Field *alan(const DataSet &ds, const char *ad) { return ds.findField(QLatin1String(ad)); }

bool satirVar(const DataSet &ds, int satir) { return satir >= 0 && satir < ds.recordCount(); }

// A value as the panel shows it: empty for a missing column or a null,
// numbers in the Turkish way.
QString metin(const DataSet &ds, int satir, const char *ad)
{
    const Field *f = alan(ds, ad);
    if (!f || !satirVar(ds, satir) || f->isNull(satir))
        return {};
    // Dates are excluded here, so they keep their string form even though their type counts as
    // floating. Other floating values get the shortest exact digits in the Turkish locale, so 12.5
    // comes out with a decimal comma.
    if (isFloatingType(f->dataType()) && f->dataType() != FieldType::Date && f->dataType() != FieldType::DateTime)
        return turkishLocale().toString(f->doubleAt(satir), 'f', QLocale::FloatingPointShortest);
    return f->stringAt(satir);
}

double gunSeri(QDate d) { return dateToSerial(d); }

}  // namespace

QString sepetSayisiMetni(int sayi) { return sayi < 1 ? QString() : QString::number(sayi); }

int satirCariNo(const DataSet &cariler, int satir)
{
    const Field *f = alan(cariler, "CARINO");
    if (!f || !satirVar(cariler, satir) || f->isNull(satir))
        return 0;
    // A floating account number is truncated toward zero, so 42.9 reads as 42. The 64-bit value
    // lets the range check below see numbers beyond int.
    const qint64 n = isFloatingType(f->dataType()) ? qint64(f->doubleAt(satir)) : f->intAt(satir);
    // An account number the session cannot carry is no account.
    return n > 0 && n <= std::numeric_limits<int>::max() ? int(n) : 0;
}

bool cariyiSec(const DataSet &cariler, int satir, TSonucBilgisi &bilgim)
{
    const int carino = satirCariNo(cariler, satir);
    // The check comes before any write, so a row with account 0 leaves all three session fields as
    // they were.
    if (carino <= 0)
        return false;
    bilgim.setCARINO(carino);
    bilgim.setcarikod(metin(cariler, satir, "CARIKOD"));
    bilgim.setCariAdi(metin(cariler, satir, "CARIADI"));
    return true;
}

CariBilgisi cariBilgisiOku(const DataSet &c, int s)
{
    CariBilgisi b;
    b.carikod = metin(c, s, "CARIKOD");
    b.cariadi = metin(c, s, "CARIADI");
    b.yetkili = metin(c, s, "YETKILI");
    b.ozelkod = metin(c, s, "OZELKOD");
    b.anagrup = metin(c, s, "ANAGRUP");
    b.altgrup = metin(c, s, "ALTGRUP");
    b.adres1 = metin(c, s, "ADRES1");
    b.adres2 = metin(c, s, "ADRES2");
    // The two parts are always joined, so a row lacking both district and city shows just "/".
    b.ilce = metin(c, s, "ILCE") + QLatin1Char('/') + metin(c, s, "IL");
    b.vergi = metin(c, s, "VERGIDAIRESI") + QLatin1Char('/') + metin(c, s, "VERGINO");
    b.telefon1 = metin(c, s, "TEL1");
    b.telefon2 = metin(c, s, "TEL2");
    b.fax1 = metin(c, s, "FAX1");
    b.fax2 = metin(c, s, "FAX2");
    b.gsm = metin(c, s, "GSM");
    b.email = metin(c, s, "EMAIL");
    const Field *bakiye = alan(c, "TLBAKIYE");
    // A missing or null balance shows as 0,00. The DURUM text follows after one space.
    const double tl = bakiye && satirVar(c, s) && !bakiye->isNull(s) ? bakiye->doubleAt(s) : 0.0;
    b.bakiye = formatFloat(QStringLiteral("#,###,##0.00"), tl, turkishLocale()) + QLatin1Char(' ')
               + metin(c, s, "DURUM");
    b.vade = metin(c, s, "VADE");
    b.indirim = metin(c, s, "INDIRIM");
    return b;
}

RaporIstegi cariOzetiIstegi(const TSonucBilgisi &bilgim, int carino, const QString &satici, QDate tarih)
{
    return {6, 6, bilgim.Sirano(), carino, satici, gunSeri(tarih), gunSeri(tarih)};
}

RaporIstegi alisSatisTablosuIstegi(const TSonucBilgisi &bilgim, int carino, const QString &satici, QDate tarih1,
                                   QDate tarih2)
{
    return {7, 7, bilgim.Sirano(), carino, satici, gunSeri(tarih1), gunSeri(tarih2)};
}

RaporIstegi topluAlacakVadeleriIstegi(const TSonucBilgisi &bilgim, QDate tarih)
{
    // A representative sees his own customers' receivables; the others all.
    const QString satici = bilgim.MusteriTipi() == 1 ? bilgim.ADI() : QStringLiteral(".");
    return {6, 6, bilgim.Sirano(), 0, satici, gunSeri(tarih), gunSeri(tarih)};
}

QString raporDosyaAdi(const QString &klasor, int raporno, int carino)
{
    // The sum is done in 64 bits so that it cannot overflow int. Report 6 for account 120 gives
    // rapor126.pdf.
    return QDir(klasor).filePath(QStringLiteral("rapor%1.pdf").arg(qint64(raporno) + carino));
}

QByteArray blokBlokOku(QIODevice &akis)
{
    QByteArray veri;
    // Only a random-access device is rewound. A sequential stream is read from wherever it stands.
    if (!akis.isSequential())
        akis.seek(0);
    char blok[1024];
    for (;;) {
        const qint64 n = akis.read(blok, sizeof blok);
        if (n > 0)
            veri.append(blok, n);
        // A short block ends the loop, including a read of 0 or an error of -1. A stream whose
        // length is a multiple of 1024 therefore takes one more read that returns fewer bytes.
        if (n < qint64(sizeof blok))
            break;
    }
    return veri;
}

bool raporTamam(const RaporCevabi &c) { return c.boyut != 0 && c.veri.size() == c.boyut; }

}  // namespace varo::temsilci
