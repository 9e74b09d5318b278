#include "orderserver/reportdata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"

#include <QSqlQuery>

namespace varo::orderserver {

using namespace rows;

StateCounts ReportData::stateCounts(const Session &s)
{
    StateCounts c;
    QSqlQuery q = exec(m_db.connection(), "SELECT durum, COUNT(*) FROM siparis GROUP BY durum");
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
    Q_UNUSED(s);
    return c;
}

Table ReportData::customersByState(const Session &s, int state)
{
    auto t = makeTable({{"CARINO", I}, {"CARIKOD", S}, {"CARIADI", S}, {"IDNO", I}, {"TARIH", D}, {"DURUM", S}, {"TUTAR", F},
                        {"SATICISI", S}, {"SEPET", I}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT c.carino, c.carikod, c.cariadi, o.sirano, o.tarih, o.durum, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0), "
                       "COALESCE(t.adi, ''), (SELECT COUNT(*) FROM sepet b WHERE b.carino = c.carino) "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino LEFT JOIN satici t ON t.saticino = c.saticino "
                       "WHERE o.durum = ? ORDER BY o.tarih DESC, o.sirano DESC LIMIT 1000",
                       {state});
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), serialOf(q.value(4).toString()), orderStateName(q.value(5).toInt()),
                    round2(q.value(6).toDouble()), q.value(7), q.value(8)});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

Table ReportData::ordersReport(const Session &s, double fromSerial, double toSerial)
{
    auto t = makeTable({{"IDNO", I}, {"TARIH", D}, {"CARIKOD", S}, {"CARIADI", S}, {"DURUM", S}, {"TUTAR", F}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.sirano, o.tarih, c.carikod, c.cariadi, o.durum, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0) "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino WHERE o.tarih >= ? AND o.tarih <= ? ORDER BY o.tarih, o.sirano",
                       {isoOf(fromSerial), isoOf(toSerial)});
    while (q.next())
        addRow(*t, {q.value(0), serialOf(q.value(1).toString()), q.value(2), q.value(3), orderStateName(q.value(4).toInt()),
                    round2(q.value(5).toDouble())});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

Table ReportData::bestSellers(const Session &s, double fromSerial, double toSerial)
{
    auto t = makeTable({{"STOKNO", I}, {"FINISHKOD", S}, {"ADI", S}, {"MARKA", S}, {"MIKTAR", F}, {"TUTAR", F}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT s.stokno, s.finishkod, s.adi, s.marka, SUM(l.miktar), SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) "
                       "FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno JOIN stok s ON s.stokno = l.stokno "
                       "WHERE o.tarih >= ? AND o.tarih <= ? GROUP BY s.stokno, s.finishkod, s.adi, s.marka "
                       "ORDER BY SUM(l.miktar) DESC, s.stokno LIMIT 100",
                       {isoOf(fromSerial), isoOf(toSerial)});
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), round2(q.value(5).toDouble())});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
