#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// The basket, the orders made from it and the delivery choices they carry.
class BasketData {
public:
    explicit BasketData(Database &db) : m_db(db) {}

    Table basket(int carino);
    int basketAdd(const Session &s, const BasketLineInput &in);
    int basketUpdate(const Session &s, const BasketLineInput &in, int line);
    int basketClear(const Session &s);
    int basketDeleteLine(const Session &s, int line);
    void basketSelect(int line, int selected);
    int basketCount(const Session &s);
    // How many of these customers have a basket waiting.
    int customersWithBasket(const CustomerScope &customers);
    bool saveOrder(const Session &s, const OrderInput &in);

    // Delivery choices.
    Table deliveryModes();
    Table cargoTypes();
    Table carriers(int cargoType);

    // Orders sent.
    Table previousOrders(int carino);
    Table orderLines(int carino, int order);
    OrderFooter orderFooter(int order);

private:
    Database &m_db;
};

}  // namespace varo::orderserver
