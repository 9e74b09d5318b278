#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// Items, their pictures and their prices for one customer.
class StockData {
public:
    explicit StockData(Database &db) : m_db(db) {}

    Table searchStock(const QString &text, const Session &s, int cap = -1);
    Table searchGenuineList(const QString &text);
    Table newItems(int carino);
    Table campaignItems(int carino, int userType);
    Table stockByNumber(int stokno, const Session &s);
    QByteArray itemPicture(int stokno);  // empty for an unknown item
    QList<QVariantMap> stockObjects(const Table &t);  // one map per row, keyed like the mobile item fields
    Table departments();

private:
    Database &m_db;
};

}  // namespace varo::orderserver
