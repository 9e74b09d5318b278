/*
 * Reads a customer's order lines into line tables and changes single order lines. Each write is
 * limited to orders of the session's customer, so another customer's line is reported as not
 * found.
 */
#include "orderserver/balancedata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"

#include <QSqlQuery>

#include <cmath>

namespace varo::orderserver {

using namespace rows;

Table BalanceData::openBalances(int carino)
{
    auto t = lineTable();
    fillOrderLines(m_db, *t, QStringLiteral("o.carino = ?"), {carino}, true);
    return t;
}

Table BalanceData::allOrdersOf(int carino, int stokno)
{
    auto t = lineTable();
    fillOrderLines(m_db, *t, QStringLiteral("o.carino = ? AND l.stokno = ?"), {carino, stokno}, false);
    return t;
}

// Sets the line's ordered quantity so that its open part equals newQuantity. With 4 delivered and
// newQuantity 6, miktar becomes 10. A stokno of 0 matches the line whatever its item. Returns 1 or
// throws.
int BalanceData::balanceReduce(const Session &s, int stokno, int orderLine, double newQuantity)
{
    if (!std::isfinite(newQuantity) || newQuantity < 0)
        throw RequestError("Miktar geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    QSqlQuery q = exec(db,
                       "SELECT l.miktar, l.teslimedilen FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno "
                       "WHERE l.sirano = ? AND o.carino = ? AND (? = 0 OR l.stokno = ?)",
                       {orderLine, s.CARINO, stokno, stokno});
    if (!q.next())
        throw RequestError("Sipariş satırı bulunamadı");
    const double delivered = q.value(1).toDouble();
    // The open balance can shrink to nothing, never below what was delivered.
    exec(db, "UPDATE siparissatir SET miktar = ? WHERE sirano = ?", {delivered + newQuantity, orderLine});
    tx.commit();
    return 1;
}

// Only user type 2 may re-price. The price and discount are checked before the type, and a line
// outside the session customer's orders changes nothing and throws.
int BalanceData::balanceReprice(const Session &s, int orderLine, double price, double discount)
{
    requireSanePrice(price, discount);
    if (s.MusteriTipi != 2)
        throw RequestError("Bu işlem için yetkiniz yok");
    QSqlQuery q = exec(m_db.connection(),
                       "UPDATE siparissatir SET fiyat = ?, indirim = ? WHERE sirano = ? AND siparisno IN "
                       "(SELECT sirano FROM siparis WHERE carino = ?)",
                       {price, discount, orderLine, s.CARINO});
    if (q.numRowsAffected() < 1)
        throw RequestError("Sipariş satırı bulunamadı");
    return 1;
}

}  // namespace varo::orderserver
