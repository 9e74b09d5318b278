#pragma once

#include "protocol/numberformat.h"

#include <QString>
#include <optional>

namespace varo::katalog {

using varo::IkiHaneyeYuvarla;

// Cost texts look like "12.50 $", "8.00 €" or "3.10 TL": a point as decimal
// mark and a currency mark. The cost is VAT-inclusive at 18 per cent; the
// result is the net price in lira. Both marks in one text: the euro rate wins.
// Text that is no number after the marks are gone gives no value.
std::optional<double> MaliyetFiyatiHesapla(const QString &maliyet, double usdKur, double eurKur);

// A cost text as the server writes it ("14.99 €", "1250.5 TL") in the
// user's form: "14,99 €", "1.250,50 TL". Text of another form is kept.
QString maliyetGosterimi(const QString &maliyet);

// A price or discount as a user types it: the Turkish form "1.234,56", or a
// point as the decimal mark ("12.5", as on most keyboards' number pad). A
// point is a thousands separator only beside a decimal comma or in whole
// groups of three ("1.234.567"); "12.5" is twelve and a half, never 125.
// A leading minus is read (the caller refuses it). Anything else: no value.
std::optional<double> paraMetniOku(const QString &metin);

// The price line of the add-to-basket dialog.
struct FiyatSatiri {
    int adet = 1;
    double birimfiyat = 0;     // before discount, net of VAT
    double indoran = 0;        // discount per cent
    double indtutar = 0;       // after discount, net of VAT
    double kdvdahiltutar = 0;  // after discount, with VAT
    double geneltutar = 0;     // line total with VAT
    double kdvlifiyat = 0;     // VAT-inclusive unit price of the first total
    double kdvoran = 0;        // VAT per cent

    void GenelTutarHesapla();
    void TutarHesapla();
    // The quantity spin clamps to 1..10000; a changed value recomputes the
    // total first from kdvlifiyat, then from the discounted price.
    void adetDegistir(int yeni);
};

constexpr int enAzAdet = 1;
constexpr int enCokAdet = 10000;

}  // namespace varo::katalog
