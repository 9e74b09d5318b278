#pragma once
// Figures of the history windows, kept apart from the windows so they can be
// checked without any: order and balance totals, the statement's running
// balance, the kind of a statement movement and the net price of a re-price.

#include "protocol/numberformat.h"

#include <QString>

namespace varo {
class DataSet;
}

namespace varo::gecmis {

using varo::IkiHaneyeYuvarla;

// "#,###,##0.00" in the Turkish locale.
QString paraYazisi(double x);
// The grand totals' picture "#,###,##00.00": at least two integer digits, so
// 5.2 shows as "05,20".
QString genelToplamYazisi(double x);
inline const QString kGenelToplamFormati = QStringLiteral("#,###,##00.00");

// Gross, discount, net, tax and grand total of a list of order lines, summed
// in data set order over TUTAR and INDIRIMTUTAR with rounding at each step.
// Tax is the fixed 18 per cent.
struct Toplamlar {
    double aratoplam = 0;  // "Toplam:"
    double indirim = 0;    // "İndirim Toplam:"
    double net = 0;        // "Ara Toplam:"
    double vergi = 0;      // "Vergi:"
    double genel = 0;      // "Genel Toplam:"
};
Toplamlar toplamlariHesapla(double brutToplam, double indirimToplam);
// Walks every row with the data set's controls disabled; the cursor is left
// after the last row. A data set without one of the two columns counts it as 0.
Toplamlar ToplamlariHesapla(DataSet &satirlar);

// The statement's running balance, in the order the server sent the rows:
// BAKIYE = the balance so far (debit minus credit, no opening balance) and D
// its mark: "B" the customer owes, "A" is owed, a single space at zero.
// The cursor ends on the first row.
void BakiyeHesapla(DataSet &ekstre);
QString bakiyeIsareti(double bakiye);

// Footer of the statement: the closing balance from the footer texts of the
// debit and credit sums (Turkish number texts; unreadable ones count as 0),
// written the way the footer stores it, and the mark the footer shows for
// such a stored text (unreadable: "B").
double ekstreFarki(const QString &borcYazisi, const QString &alacakYazisi);
QString farkYazisi(double fark);
QString farkIsareti(const QString &farkMetni);

// Kind of a statement movement: 1 payment or collection (exactly "Tediye" or
// "Tahsilat"), 2 invoice (the text contains "Fatura"), 0 anything else.
enum EvrakCinsi { evrakYok = 0, evrakTahsilat = 1, evrakFatura = 2 };
int EvrakTuru(const QString &turAdi);

// Price dialog: the discounted net price and the same with 18 per cent VAT.
struct NetFiyat {
    double net = 0;
    double kdvDahil = 0;
};
NetFiyat NetFiyatHesapla(double fiyat, double iskonto);

// Customers of types 0, 3 and 4 never see the seller's note.
bool saticiNotuGizli(int musteriTipi);
// The receiving side's note with the seller's note added under a rule when
// the note is more than blanks.
QString bizimNotuIle(const QString &bizimMesaj, const QString &saticiNotu);

}  // namespace varo::gecmis
