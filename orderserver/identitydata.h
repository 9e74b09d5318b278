#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// Users and the computers they log in from.
class IdentityData {
public:
    explicit IdentityData(Database &db) : m_db(db) {}

    Session sessionForComputer(const QString &computerId);
    void registerComputer(const QString &computerId, const QString &userName);  // throws RequestError
    int addUser(const QString &name, const QString &password, int type, int carino);
    void setUserActive(const QString &name, bool active);
    Table users();

private:
    Database &m_db;
};

}  // namespace varo::orderserver
