#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// Who a connection acts as: the credentials its handshake named, checked
// against the server's own records.
struct Caller {
    QString computerId;   // as the handshake named it
    bool proven = false;  // the computer belongs to the named user and the password matches
    Session user;         // the server's record of that user and computer (when proven)
};

// Users and the computers they log in from.
class IdentityData {
public:
    explicit IdentityData(Database &db) : m_db(db) {}

    Session sessionForComputer(const QString &computerId);
    // Checks the handshake's "login" member: {"computer", "user", "password"}.
    Caller caller(const QString &computerId, const QString &user, const QString &password);
    // Whether a proven user may act for account `carino`: a dealer for its
    // own, a representative for the customers assigned to it (all customers
    // when none are), type 2 for every customer. An inactive user for none.
    bool mayActFor(const Session &user, int carino);
    // The session record for `user` acting for `carino`, from the server's
    // records: the user's type, number and representative, the account's
    // number and code (the code drives its prices).
    // Whether any customer is assigned to a representative.
    bool servesAssigned(const Session &user);
    Session actingFor(const Session &user, int carino);
    // The account a basket line, an order or a ledger entry belongs to; 0
    // when there is no such row.
    int basketLineAccount(int line);
    int orderAccount(int order);
    int ledgerAccount(int idno);
    int userAccount(int userNo);
    void registerComputer(const QString &computerId, const QString &userName);  // throws RequestError
    int addUser(const QString &name, const QString &password, int type, int carino);
    void setUserActive(const QString &name, bool active);
    Table users();

private:
    Database &m_db;
};

}  // namespace varo::orderserver
