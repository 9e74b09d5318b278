/*
 * Keeps per-customer basket lines in sepet, turns the selected ones into an order, and reads sent
 * orders back with their totals and delivery choices. Adding and changing a line first checks
 * quantity and price, then may swap the caller's price for the one StockData gives the line's
 * customer. saveOrder copies the lines it locked into siparis and siparissatir and deletes them
 * from the basket, all in one transaction that commits fully or not at all. The delivery mode and
 * cargo type tables listed here are the ones saveOrder checks an order against.
 */
#include "orderserver/basketdata.h"

#include "orderserver/accountdata.h"
#include "orderserver/database.h"
#include "orderserver/datarows.h"
#include "orderserver/stockdata.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace varo::orderserver {

using namespace rows;

namespace {

// Rejects NaN, infinities, zero, negatives and anything above a million. For example, 0.5 passes
// and 0 throws. Zero is refused for basket lines, while balanceReduce accepts it.
void requirePositiveQuantity(double q)
{
    if (!std::isfinite(q) || q <= 0 || q > 1e6)
        throw RequestError("Miktar geçersiz");
}

// Local time as hh:mm:ss, stored next to today()'s ISO date. Texts in these forms sort and compare
// alike on both engines.
QString nowTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

// The customer the line is for, with the caller's user type and code: the
// stock list was priced the same way.
Session forCustomer(Session s, int carino)
{
    s.CARINO = carino;
    return s;
}
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

}  // namespace

// Column 0 is sec and column 1 is sirano. readLineColumns and addLineRow take the rest. The twelve
// fixed columns b.sec to b.verenid occupy indexes 0 to 11, so the columns of kLineColumns start at
// index 12.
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

// Checks run in a fixed order: quantity, price and discount, then a VAT rate from 0 to 100, and
// only then, inside the transaction, that the customer and the item exist. A failure throws, and
// no line is written.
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
    // An item picked as a campaign item comes with the list price and no
    // discount: its price is the server's to give, as the list showed it.
    double fiyat = in.fiyat, indirim = in.indirim;
    if (in.k == 1) {
        // The price is asked for the line's customer, not the session's. When either step yields
        // nothing, the caller's price and discount stay.
        if (const auto p = StockData(m_db).priceFor(in.stokno, forCustomer(s, in.carino)))
            if (const auto kayit = serverPricedLine(*p, in.fiyat, in.indirim, true)) {
                fiyat = kayit->fiyat;
                indirim = kayit->indirim;
            }
    }
    // A missing item name is taken from stok. Texts are cut to 64 and 200 characters, a verenid of
    // 0 falls back to the session's user, and a new line starts selected (sec = 1).
    exec(db, "INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, sec, tarih, saat) "
             "VALUES (?,?,?,?,?,?,?,?,?,1,?,?)",
         {in.carino, in.stokno, in.barkod.left(64), in.stokadi.isEmpty() ? stok.toString() : in.stokadi.left(200), in.miktar, in.kdv,
          fiyat, indirim, in.verenid ? in.verenid : s.Sirano, today(), nowTime()});
    tx.commit();
    return 1;
}

// Unlike basketAdd, this does not check the VAT rate. The line is found by its number together
// with in.carino, so a line of another customer is neither read nor changed, and 0 is returned.
int BasketData::basketUpdate(const Session &s, const BasketLineInput &in, int line)
{
    requirePositiveQuantity(in.miktar);
    requireSanePrice(in.fiyat, in.indirim);
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    // A campaign line comes back from the change dialog with the list price
    // and the rate it was stored with (a line stored before it was priced
    // this way: with no discount); it keeps the campaign price. A price or
    // rate the user typed is taken as it is.
    double fiyat = in.fiyat, indirim = in.indirim;
    {
        QSqlQuery old = exec(db, "SELECT stokno, indirim FROM sepet WHERE sirano = ? AND carino = ?", {line, in.carino});
        // A stored discount whose size is below 0.0001, such as 0.00005, counts as none when the
        // campaign price is worked out again.
        if (old.next())
            if (const auto p = StockData(m_db).priceFor(old.value(0).toInt(), forCustomer(s, in.carino)))
                if (const auto kayit = serverPricedLine(*p, in.fiyat, in.indirim, std::abs(old.value(1).toDouble()) < 0.0001)) {
                    fiyat = kayit->fiyat;
                    indirim = kayit->indirim;
                }
    }
    QSqlQuery q = exec(db, "UPDATE sepet SET miktar = ?, fiyat = ?, indirim = ?, verenid = ? WHERE sirano = ? AND carino = ?",
                       {in.miktar, fiyat, indirim, in.verenid ? in.verenid : s.Sirano, line, in.carino});
    // The count is taken before the commit. When no line matched, the commit writes nothing and
    // the result is 0.
    const int r = q.numRowsAffected() > 0 ? 1 : 0;
    tx.commit();
    return r;
}

// Deletes only the session customer's lines. Returns how many were deleted, which is 0 for an
// empty basket.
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

// Any nonzero value stores 1. saveOrder takes only lines stored with 1.
void BasketData::basketSelect(int line, int selected)
{
    exec(m_db.connection(), "UPDATE sepet SET sec = ? WHERE sirano = ?", {selected ? 1 : 0, line});
}

int BasketData::basketCount(const Session &s)
{
    // For those who act for customers (a representative the server knows, a
    // user of type 2): how many of them have a basket waiting. For anybody
    // else, a record naming no representative included: the lines of his own
    // basket.
    if ((s.MusteriTipi == 1 && s.SaticiNo > 0) || s.MusteriTipi == 2)
        return customersWithBasket(AccountData::scopeOf(s));
    return scalar(m_db.connection(), "SELECT COUNT(*) FROM sepet WHERE carino = ?", {s.CARINO}).toInt();
}

// within() gives a condition on c and appends its values to binds. EXISTS counts a customer once
// however many lines they hold: three lines of one customer count as 1.
int BasketData::customersWithBasket(const CustomerScope &customers)
{
    QVariantList binds;
    const QString scope = AccountData::within(customers, binds);
    return scalar(m_db.connection(),
                  QStringLiteral("SELECT COUNT(*) FROM cari c WHERE %1 AND EXISTS (SELECT 1 FROM sepet b WHERE b.carino = c.carino)").arg(scope),
                  binds)
        .toInt();
}

// Returns false without writing when the customer, the delivery mode or the cargo type is unknown,
// or when no line is selected. The Transaction destructor then rolls back.
bool BasketData::saveOrder(const Session &s, const OrderInput &in)
{
    QSqlDatabase db = m_db.connection();
    // Full durability makes a SQLite commit wait until the log is on disk, and the connection
    // returns to synchronous=NORMAL afterwards.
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
        // On PostgreSQL, FOR UPDATE locks the taken rows against a concurrent saveOrder. On
        // SQLite, the transaction already holds the write lock from its start.
        QSqlQuery q = exec(db,
                           m_db.isPostgres() ? QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano FOR UPDATE")
                                             : QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano"),
                           {in.carino});
        while (q.next())
            taken << q.value(0).toInt();
    }
    if (taken.isEmpty())
        return false;
    // RETURNING gives the new order's number, which every copied line refers to. A new order
    // starts in state 0, and its note is cut to 1000 characters.
    const QVariant id = scalar(db,
                               QStringLiteral("INSERT INTO siparis (carino, tarih, saat, durum, teslimid, kargoid, kargofirma, aciklama, verenid) "
                                              "VALUES (?,?,?,0,?,?,?,?,?) RETURNING sirano"),
                               {in.carino, today(), nowTime(), in.teslim, in.kargo, in.kargoFirma, in.aciklama.left(1000),
                                in.verenid ? in.verenid : s.Sirano});
    // Each line is copied with nothing delivered and its basket number kept in sepetsirano, then
    // deleted by that same number. Only rows read above are moved.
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
    // Its ids are those that saveOrder looks up in teslim.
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

// Only the carriers whose tip equals the given cargo type, in number order.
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
    // Each row's currency is always TL at rate 1.0. VERENINNOTU and ACIKLAMA both come from the
    // order's aciklama.
    auto t = makeTable({{"CARINO", I}, {"IDNO", I}, {"TARIH", D}, {"KUR", S}, {"KURTL", F}, {"VERENIDNO", I}, {"KARGO", S},
                        {"TESLIM", S}, {"VEREN", S}, {"CARIKOD", S}, {"CARIADI", S}, {"VERGI", F}, {"NETTUTAR", F}, {"TUTAR", F},
                        {"DURUM", S}, {"KARGOADI", S}, {"VERENINNOTU", S}, {"ALANNOTU", S}, {"SATICINOTU", S}, {"SAAT", S},
                        {"ACIKLAMA", S}, {"KARGOID", I}, {"TESLIMID", I}});
    // Header totals are the sums of the rounded line figures the order's
    // detail shows, so the two never differ by a cent.
    struct Sums {
        double vergi = 0, net = 0, tutar = 0;
    };
    // Totals are keyed by order number, filled from every line of the customer's orders in a
    // single query.
    QHash<int, Sums> sums;
    {
        QSqlQuery l = exec(m_db.connection(),
                           "SELECT l.siparisno, l.miktar, l.fiyat, l.indirim, l.kdv FROM siparissatir l "
                           "JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = ?",
                           {carino});
        while (l.next()) {
            const double miktar = l.value(1).toDouble(), fiyat = l.value(2).toDouble();
            // For example, price 9.99 with a 12.5% discount gives a net unit of round2(8.74125) =
            // 8.74. Three of them make a net of 26.22 and a gross of 29.97, and 18% VAT adds
            // round2(4.7196) = 4.72.
            const double netBirim = round2(fiyat * (1 - l.value(3).toDouble() / 100.0));
            const double net = round2(miktar * netBirim);
            Sums &x = sums[l.value(0).toInt()];
            x.tutar += round2(miktar * fiyat);
            x.net += net;
            x.vergi += round2(net * l.value(4).toDouble() / 100.0);
        }
    }
    // Newest first: by date, then by order number within a day.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.carino, o.sirano, o.tarih, o.verenid, k.adi, t.adi, COALESCE(u.adi, ''), c.carikod, c.cariadi, "
                       "o.durum, COALESCE(f.adi, ''), o.aciklama, o.bizimmesaj, o.saticinotu, o.saat, o.kargoid, o.teslimid "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino LEFT JOIN kargotipi k ON k.id = o.kargoid "
                       "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kullanici u ON u.sirano = o.verenid "
                       "LEFT JOIN kargofirma f ON f.sirano = o.kargofirma "
                       "WHERE o.carino = ? ORDER BY o.tarih DESC, o.sirano DESC",
                       {carino});
    while (q.next()) {
        // An order without lines finds no entry and gets a Sums of zeros.
        const Sums x = sums.value(q.value(1).toInt());
        // The sums are rounded once more to remove floating residue left by adding the rounded
        // line figures.
        addRow(*t, {q.value(0), q.value(1), serialOf(q.value(2).toString()), QStringLiteral("TL"), 1.0, q.value(3), q.value(4),
                    q.value(5), q.value(6), q.value(7), q.value(8), round2(x.vergi), round2(x.net), round2(x.tutar),
                    orderStateName(q.value(9).toInt()), q.value(10), q.value(11), q.value(12), q.value(13), q.value(14),
                    q.value(11), q.value(15), q.value(16)});
    }
    finish(*t);
    return t;
}

// A carino above 0 limits the lines to that customer's order. Zero or less shows the order
// whatever its customer.
Table BasketData::orderLines(int carino, int order)
{
    auto t = lineTable();
    if (carino > 0)
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ? AND o.carino = ?"), {order, carino}, false);
    else
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ?"), {order}, false);
    return t;
}

// An unknown order yields a default OrderFooter. The LEFT JOINs with COALESCE turn a missing user,
// carrier, delivery mode or cargo type into empty text.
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
