/*
 * Builds the customer table the order server returns, so tests can fill a DataSet without a
 * server. cariAlanlari must run first because it defines the fields and opens the set; cariEkle
 * then appends and posts one row per call.
 */
#pragma once
// Customer rows as the order server lists them, for the selection's tests.

#include "protocol/dataset.h"

#include <QVariantMap>

namespace varo::testsupport {

inline void cariAlanlari(DataSet &d)
{
    // CARINO comes first and is the only integer before the text fields. The two Float fields
    // follow, and the integer state fields close the list.
    QList<FieldDef> alanlar{{QStringLiteral("CARINO"), FieldType::Int32}};
    for (const char *ad : {"CARIKOD", "CARIADI", "SATICISI", "DURUM", "OZELKOD", "ANAGRUP", "ALTGRUP", "YETKILI",
                           "ADRES1", "ADRES2", "ILCE", "IL", "VERGIDAIRESI", "VERGINO", "TEL1", "TEL2", "FAX1", "FAX2",
                           "GSM", "EMAIL", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5"})
        alanlar << FieldDef{QLatin1String(ad), FieldType::WideString};
    alanlar << FieldDef{QStringLiteral("TLBAKIYE"), FieldType::Float} << FieldDef{QStringLiteral("INDIRIM"), FieldType::Float};
    for (const char *ad : {"SEPET", "ALINDI", "ONAYLANDI", "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI", "VADE",
                           "VADEKONTROLGUN", "VADEKONTROLAY"})
        alanlar << FieldDef{QLatin1String(ad), FieldType::Int32};
    d.setFieldDefs(alanlar);
    d.open();
}

// Appends one row; fields not named stay null.
inline void cariEkle(DataSet &d, const QVariantMap &degerler)
{
    d.appendRecord();
    for (auto i = degerler.begin(); i != degerler.end(); ++i)
        d.fieldByName(i.key())->setValue(i.value());
    d.post();
}

}  // namespace varo::testsupport
