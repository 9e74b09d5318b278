#pragma once
// Rules of the customer selection that need no window: what the count
// buttons say, what choosing a customer writes into the session, what the
// info panel shows, and how a report is asked for, read and named.

#include <QByteArray>
#include <QDate>
#include <QString>

class QIODevice;

class TSonucBilgisi;

namespace varo {
class DataSet;
}  // namespace varo

namespace varo::temsilci {

// The numbers the state buttons send to the server to list customers.
enum CariListesi {
    SepettekiCariler = 1,
    AlinanSiparisler = 2,
    OnaylananSiparisler = 3,
    GorulenSiparisler = 4,
    EksikHazirlananSiparisler = 5,
    HazirlananSiparisler = 6,
    SevkEdilenSiparisler = 7,
};

// Caption of the basket button: empty when no customer has a basket.
QString sepetSayisiMetni(int sayi);

// Writes the account number, code and name of row `satir` into the session
// when its account number is above 0; nothing else is touched. False (and
// the session unchanged) for a row without a usable account.
bool cariyiSec(const DataSet &cariler, int satir, TSonucBilgisi &bilgim);

// The account number of a row; 0 when the row or the column is missing.
int satirCariNo(const DataSet &cariler, int satir);

// The texts of the info panel for one customer row.
struct CariBilgisi {
    QString carikod, cariadi, yetkili, ozelkod, anagrup, altgrup, adres1, adres2, ilce, vergi, telefon1, telefon2,
        fax1, fax2, gsm, email, bakiye, vade, indirim;
};
CariBilgisi cariBilgisiOku(const DataSet &cariler, int satir);

// One report request as the server takes it.
struct RaporIstegi {
    int raporno = 0;
    int bolum = 0;
    int idno = 0;
    int carino = 0;
    QString saticiadi;
    double tarih1 = 0;
    double tarih2 = 0;
    bool operator==(const RaporIstegi &) const = default;
};

// The three reports of the customer grid's popup. Dates go as whole days.
RaporIstegi cariOzetiIstegi(const TSonucBilgisi &bilgim, int carino, const QString &satici, QDate tarih);
RaporIstegi alisSatisTablosuIstegi(const TSonucBilgisi &bilgim, int carino, const QString &satici, QDate tarih1,
                                   QDate tarih2);
RaporIstegi topluAlacakVadeleriIstegi(const TSonucBilgisi &bilgim, QDate tarih);

// Where a report is kept: "rapor" + (report number + account number) + ".pdf"
// in the given folder.
QString raporDosyaAdi(const QString &klasor, int raporno, int carino);

// Reads a report stream from its start in blocks of 1024 bytes until a block
// comes back short.
QByteArray blokBlokOku(QIODevice &akis);

// What the server sent for a report: the bytes read and the size it announced.
struct RaporCevabi {
    QByteArray veri;
    qint64 boyut = 0;
};
// A report is kept only when the server announced one and every byte arrived.
bool raporTamam(const RaporCevabi &c);

}  // namespace varo::temsilci
