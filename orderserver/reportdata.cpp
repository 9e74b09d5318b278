/*
 * Builds the representatives' summaries from the order tables: order counts per state, customer
 * lists chosen by a selection button, an orders report over a date range and a best-seller list.
 * Each query joins orders to the cari table and inserts the customer filter that
 * AccountData::within returns. The bind list is passed on after the two date values, so the
 * filter's values follow the dates in the same order as their placeholders. Tables are made with
 * makeTable, filled with addRow and closed with finish before they are returned.
 */
#include "orderserver/reportdata.h"

#include "orderserver/accountdata.h"
#include "orderserver/database.h"
#include "orderserver/datarows.h"

#include <QSqlQuery>

namespace varo::orderserver {

using namespace rows;

// For example, a record with MusteriTipi 1 and SaticiNo 12 gives the scope {12, 0}. Any other
// record gives an empty scope, which covers every customer.
StateCounts ReportData::stateCounts(const Session &s)
{
    // The distributor's orders, or those of a representative's own
    // customers; the selection asks with a fresh record, which names no
    // representative.
    return stateCounts(s.MusteriTipi == 1 && s.SaticiNo > 0 ? CustomerScope{s.SaticiNo, 0} : CustomerScope{});
}

StateCounts ReportData::stateCounts(const CustomerScope &customers)
{
    StateCounts c;
    QVariantList binds;
    const QString scope = AccountData::within(customers, binds);
    QSqlQuery q = exec(m_db.connection(),
                       QStringLiteral("SELECT o.durum, COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino WHERE %1 GROUP BY o.durum")
                           .arg(scope),
                       binds);
    // Stored states 0 to 5 fill received, approved, seen, partly prepared, prepared and shipped,
    // in that order. Any other state is ignored, and a state with no orders keeps its zero.
    while (q.next()) {
        const int n = q.value(1).toInt();
        switch (q.value(0).toInt()) {
        case 0: c.Alindi = n; break;
        case 1: c.Onaylandi = n; break;
        case 2: c.Goruldu = n; break;
        case 3: c.ParcaliHazirlandi = n; break;
        case 4: c.Hazirlandi = n; break;
        case 5: c.SevkEdildi = n; break;
        }
    }
    return c;
}

// Unlike stateCounts, this takes its scope from AccountData::scopeOf.
Table ReportData::customersByState(const Session &s, int list) { return customersByState(AccountData::scopeOf(s), list); }

Table ReportData::customersByState(const CustomerScope &s, int list)
{
    // The numbers of the selection's buttons: 1 customers with a basket, then
    // the order states in their order (2 received ... 7 shipped, stored as 0 ... 5).
    if (list == 1)
        return AccountData(m_db).customerRows(s, QStringLiteral("EXISTS (SELECT 1 FROM sepet b WHERE b.carino = c.carino)"), {});
    // Button numbers are two above the stored state, so list 4 selects customers with an order in
    // state 2. Anything outside 1 to 7 is refused.
    if (list >= 2 && list <= 7)
        return AccountData(m_db).customerRows(
            s, QStringLiteral("EXISTS (SELECT 1 FROM siparis x WHERE x.carino = c.carino AND x.durum = ?)"), {list - 2});
    throw RequestError("Geçersiz liste numarası");
}

Table ReportData::ordersReport(const CustomerScope &customers, double fromSerial, double toSerial)
{
    auto t = makeTable({{"IDNO", I}, {"TARIH", D}, {"CARIKOD", S}, {"CARIADI", S}, {"DURUM", S}, {"TUTAR", F}});
    // isoOf turns the serial dates into text to compare with o.tarih, and both ends are inclusive.
    QVariantList binds{isoOf(fromSerial), isoOf(toSerial)};
    const QString scope = AccountData::within(customers, binds);
    // An order's total is quantity times price less its percentage discount: 3 at 10 with indirim
    // 20 gives 24. COALESCE gives 0 for an order with no lines.
    QSqlQuery q = exec(m_db.connection(),
                       QStringLiteral("SELECT o.sirano, o.tarih, c.carikod, c.cariadi, o.durum, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0) "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino WHERE o.tarih >= ? AND o.tarih <= ? AND %1 "
                       "ORDER BY o.tarih, o.sirano").arg(scope),
                       binds);
    while (q.next())
        addRow(*t, {q.value(0), serialOf(q.value(1).toString()), q.value(2), q.value(3), orderStateName(q.value(4).toInt()),
                    round2(q.value(5).toDouble())});
    finish(*t);
    return t;
}

Table ReportData::bestSellers(const CustomerScope &customers, double fromSerial, double toSerial)
{
    auto t = makeTable({{"STOKNO", I}, {"FINISHKOD", S}, {"ADI", S}, {"MARKA", S}, {"MIKTAR", F}, {"TUTAR", F}});
    QVariantList binds{isoOf(fromSerial), isoOf(toSerial)};
    const QString scope = AccountData::within(customers, binds);
    // Lines are grouped per stock item and ranked by quantity sold, with stock number breaking
    // ties, capped at 100 rows.
    QSqlQuery q = exec(m_db.connection(),
                       QStringLiteral("SELECT s.stokno, s.finishkod, s.adi, s.marka, SUM(l.miktar), SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) "
                       "FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno JOIN stok s ON s.stokno = l.stokno "
                       "JOIN cari c ON c.carino = o.carino "
                       "WHERE o.tarih >= ? AND o.tarih <= ? AND %1 GROUP BY s.stokno, s.finishkod, s.adi, s.marka "
                       "ORDER BY SUM(l.miktar) DESC, s.stokno LIMIT 100").arg(scope),
                       binds);
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), round2(q.value(5).toDouble())});
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
