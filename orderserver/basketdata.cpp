#include "orderserver/basketdata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>

namespace varo::orderserver {

using namespace rows;

namespace {

void requirePositiveQuantity(double q)
{
    if (!std::isfinite(q) || q <= 0 || q > 1e6)
        throw RequestError("Miktar geçersiz");
}

QString nowTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

}  // namespace

Table BasketData::basket(int carino)
{
    auto t = lineTable();
    Statement q = m_db.statement(
                       QStringLiteral("SELECT b.sec, b.sirano, b.carino, b.tarih, b.saat, b.barkod, b.stokadi, b.miktar, b.fiyat, b.indirim, "
                                      "b.kdv, b.verenid, %1 FROM sepet b JOIN stok s ON s.stokno = b.stokno JOIN cari c ON c.carino = b.carino "
                                      "LEFT JOIN kullanici u ON u.sirano = b.verenid WHERE b.carino = ? ORDER BY b.sirano")
                           .arg(QLatin1String(kLineColumns)),
                       {carino});
    RowWriter w(*t, q.rowsKnown());
    while (q.next()) {
        LineValues v;
        v.sec = int(q.integer(0));
        v.sirano = int(q.integer(1));
        readLineColumns(q, v);
        addLineRow(w, q, 12, v);
    }
    w.commit();
    finish(*t);
    return t;
}

int BasketData::basketAdd(const Session &s, const BasketLineInput &in)
{
    requirePositiveQuantity(in.miktar);
    requireSanePrice(in.fiyat, in.indirim);
    if (!std::isfinite(in.kdv) || in.kdv < 0 || in.kdv > 100)
        throw RequestError("KDV oranı geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {in.carino}).isValid())
        throw RequestError("Cari bulunamadı");
    const QVariant stok = scalar(db, "SELECT adi FROM stok WHERE stokno = ?", {in.stokno});
    if (!stok.isValid())
        throw RequestError("Stok bulunamadı");
    exec(db, "INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, sec, tarih, saat) "
             "VALUES (?,?,?,?,?,?,?,?,?,1,?,?)",
         {in.carino, in.stokno, in.barkod.left(64), in.stokadi.isEmpty() ? stok.toString() : in.stokadi.left(200), in.miktar, in.kdv,
          in.fiyat, in.indirim, in.verenid ? in.verenid : s.Sirano, today(), nowTime()});
    tx.commit();
    return 1;
}

int BasketData::basketUpdate(const Session &s, const BasketLineInput &in, int line)
{
    requirePositiveQuantity(in.miktar);
    requireSanePrice(in.fiyat, in.indirim);
    QSqlDatabase db = m_db.connection();
    QSqlQuery q = exec(db, "UPDATE sepet SET miktar = ?, fiyat = ?, indirim = ?, verenid = ? WHERE sirano = ? AND carino = ?",
                       {in.miktar, in.fiyat, in.indirim, in.verenid ? in.verenid : s.Sirano, line, in.carino});
    return q.numRowsAffected() > 0 ? 1 : 0;
}

int BasketData::basketClear(const Session &s)
{
    QSqlQuery q = exec(m_db.connection(), "DELETE FROM sepet WHERE carino = ?", {s.CARINO});
    return q.numRowsAffected();
}

int BasketData::basketDeleteLine(const Session &s, int line)
{
    QSqlQuery q = exec(m_db.connection(), "DELETE FROM sepet WHERE sirano = ? AND carino = ?", {line, s.CARINO});
    return q.numRowsAffected() > 0 ? 1 : 0;
}

void BasketData::basketSelect(int line, int selected)
{
    exec(m_db.connection(), "UPDATE sepet SET sec = ? WHERE sirano = ?", {selected ? 1 : 0, line});
}

int BasketData::basketCount(const Session &s)
{
    return scalar(m_db.connection(), "SELECT COUNT(*) FROM sepet WHERE carino = ?", {s.CARINO}).toInt();
}

bool BasketData::saveOrder(const Session &s, const OrderInput &in)
{
    QSqlDatabase db = m_db.connection();
    Transaction tx(db, Transaction::Durability::Full);
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {in.carino}).isValid())
        return false;
    if (!scalar(db, "SELECT id FROM teslim WHERE id = ?", {in.teslim}).isValid()
        || !scalar(db, "SELECT id FROM kargotipi WHERE id = ?", {in.kargo}).isValid())
        return false;
    // The order takes exactly the lines seen here: a line added by another
    // caller meanwhile stays in the basket (on PostgreSQL each statement sees
    // newly committed rows, so a second "WHERE sec = 1" could pick it up and
    // delete it unsaved).
    QList<int> taken;
    {
        QSqlQuery q = exec(db,
                           m_db.isPostgres() ? QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano FOR UPDATE")
                                             : QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano"),
                           {in.carino});
        while (q.next())
            taken << q.value(0).toInt();
    }
    if (taken.isEmpty())
        return false;
    const QVariant id = scalar(db,
                               QStringLiteral("INSERT INTO siparis (carino, tarih, saat, durum, teslimid, kargoid, kargofirma, aciklama, verenid) "
                                              "VALUES (?,?,?,0,?,?,?,?,?) RETURNING sirano"),
                               {in.carino, today(), nowTime(), in.teslim, in.kargo, in.kargoFirma, in.aciklama.left(1000),
                                in.verenid ? in.verenid : s.Sirano});
    for (int line : taken) {
        exec(db, "INSERT INTO siparissatir (siparisno, stokno, barkod, stokadi, miktar, teslimedilen, kdv, fiyat, indirim, verenid, sepetsirano) "
                 "SELECT ?, stokno, barkod, stokadi, miktar, 0, kdv, fiyat, indirim, verenid, sirano FROM sepet WHERE sirano = ?",
             {id, line});
        exec(db, "DELETE FROM sepet WHERE sirano = ?", {line});
    }
    // Fault injection for the crash test: the process dies with the order
    // written but not committed.
    static const bool crashBeforeCommit = qEnvironmentVariableIsSet("VARO_CRASH_BEFORE_ORDER_COMMIT");
    if (crashBeforeCommit)
        std::abort();
    tx.commit();
    return true;
}

// ---- delivery choices ----

Table BasketData::deliveryModes()
{
    auto t = queryTable(m_db.connection(), {{"ID", I}, {"ADI", S}}, "SELECT id, adi FROM teslim ORDER BY id");
    finish(*t);
    return t;
}

Table BasketData::cargoTypes()
{
    auto t = queryTable(m_db.connection(), {{"ID", I}, {"ADI", S}}, "SELECT id, adi FROM kargotipi ORDER BY id");
    finish(*t);
    return t;
}

Table BasketData::carriers(int cargoType)
{
    auto t = queryTable(m_db.connection(), {{"SIRANO", I}, {"ADI", S}, {"UYARI", S}},
                        "SELECT sirano, adi, uyari FROM kargofirma WHERE tip = ? ORDER BY sirano", {cargoType});
    finish(*t);
    return t;
}

// ---- orders sent ----

Table BasketData::previousOrders(int carino)
{
    auto t = makeTable({{"CARINO", I}, {"IDNO", I}, {"TARIH", D}, {"KUR", S}, {"KURTL", F}, {"VERENIDNO", I}, {"KARGO", S},
                        {"TESLIM", S}, {"VEREN", S}, {"CARIKOD", S}, {"CARIADI", S}, {"VERGI", F}, {"NETTUTAR", F}, {"TUTAR", F},
                        {"DURUM", S}, {"SAAT", S}, {"ACIKLAMA", S}, {"KARGOID", I}, {"TESLIMID", I}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.carino, o.sirano, o.tarih, o.verenid, k.adi, t.adi, COALESCE(u.adi, ''), c.carikod, c.cariadi, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0) * l.kdv / 100.0) FROM siparissatir l WHERE l.siparisno = o.sirano), 0), "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0), "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat) FROM siparissatir l WHERE l.siparisno = o.sirano), 0), "
                       "o.durum, o.saat, o.aciklama, o.kargoid, o.teslimid "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino LEFT JOIN kargotipi k ON k.id = o.kargoid "
                       "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kullanici u ON u.sirano = o.verenid "
                       "WHERE o.carino = ? ORDER BY o.tarih DESC, o.sirano DESC",
                       {carino});
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), serialOf(q.value(2).toString()), QStringLiteral("TL"), 1.0, q.value(3), q.value(4),
                    q.value(5), q.value(6), q.value(7), q.value(8), round2(q.value(9).toDouble()), round2(q.value(10).toDouble()),
                    round2(q.value(11).toDouble()), orderStateName(q.value(12).toInt()), q.value(13), q.value(14), q.value(15),
                    q.value(16)});
    finish(*t);
    return t;
}

Table BasketData::orderLines(int carino, int order)
{
    auto t = lineTable();
    if (carino > 0)
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ? AND o.carino = ?"), {order, carino}, false);
    else
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ?"), {order}, false);
    return t;
}

OrderFooter BasketData::orderFooter(int order)
{
    OrderFooter f;
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.aciklama, o.durum, COALESCE(u.adi, ''), COALESCE(k.adi, ''), o.bizimmesaj, COALESCE(t.adi, ''), "
                       "COALESCE(kt.adi, ''), o.saticinotu FROM siparis o LEFT JOIN kullanici u ON u.sirano = o.verenid "
                       "LEFT JOIN kargofirma k ON k.sirano = o.kargofirma LEFT JOIN teslim t ON t.id = o.teslimid "
                       "LEFT JOIN kargotipi kt ON kt.id = o.kargoid WHERE o.sirano = ?",
                       {order});
    if (q.next()) {
        f.SizinMesaj = q.value(0).toString();
        f.Durumu = orderStateName(q.value(1).toInt());
        f.Veren = q.value(2).toString();
        f.Kargo = q.value(3).toString();
        f.BizimMesaj = q.value(4).toString();
        f.TeslimCinsi = q.value(5).toString();
        f.KargoCinsi = q.value(6).toString();
        f.SaticiNotu = q.value(7).toString();
    }
    return f;
}

}  // namespace varo::orderserver
