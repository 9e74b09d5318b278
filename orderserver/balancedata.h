#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// Order lines not yet delivered, and the changes a customer may make to them.
class BalanceData {
public:
    explicit BalanceData(Database &db) : m_db(db) {}

    Table openBalances(int carino);
    Table allOrdersOf(int carino, int stokno);
    int balanceReduce(const Session &s, int stokno, int orderLine, double newQuantity);
    int balanceReprice(const Session &s, int orderLine, double price, double discount);

private:
    Database &m_db;
};

}  // namespace varo::orderserver
