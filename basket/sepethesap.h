#pragma once
// The basket's arithmetic and rules, kept apart from the tab so they can be
// checked without a window.

#include <QString>
#include <QStringList>

namespace varo {
class DataSet;
}

namespace varo::sepet {

// Totals of the selected lines. VAT is a flat 18 per cent of the net total,
// whatever rates the lines carry.
struct SepetToplami {
    double toplam = 0;       // "Toplam:" sum of TUTAR
    double indirim = 0;      // "İndirim Toplam:" sum of INDIRIMTUTAR
    double araToplam = 0;    // "Ara Toplam:" toplam - indirim
    double vergi = 0;        // "Vergi:"
    double genelToplam = 0;  // "Genel Toplam:"
};
constexpr double kSabitKdvCarpani = 1.18;

// Only lines whose SEC is 1 count. A line without an amount counts as 0.
// The data set's cursor is left where it was.
SepetToplami SepetToplamlariHesapla(const DataSet &sepet);
SepetToplami toplamlardan(double toplam, double indirim);

// Money as the totals show it: "#,###,##0.00" in Turkish.
QString paraYazisi(double tutar);

// The delivery mode chosen when the list arrives: the second one, or the
// last when there are fewer; -1 for an empty list.
int teslimOnSecimi(int modSayisi);

// The send button's checks, in order; the first failing one is the warning
// shown. Empty when the order may go.
struct GonderDurumu {
    bool seciliSatirVar = false;
    int teslimIndex = -1;
    int kargoTuruIndex = -1;
    int kargoIndex = -1;  // 0 is the blank entry
};
enum class GonderEngeli { Yok, ParcaYok, TeslimYok, KargoTuruYok, KargoYok };
GonderEngeli gonderKontrol(const GonderDurumu &d);
QString engelMetni(GonderEngeli e);

// The confirmation summary: seven lines whose colons stand one under the
// other in a fixed-pitch font.
struct SiparisOzeti {
    QString kullanici, cari, teslim, kargoTuru, tutar, kargo, aciklama;
};
QString siparisOzetiMetni(const SiparisOzeti &o);

// The explanation sent with a deleted line: barcode and description joined
// by "-".
QString silmeAciklamasi(const QString &barkod, const QString &stokadi);

}  // namespace varo::sepet
