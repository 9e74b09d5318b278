#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// Customer accounts, their statements and the documents behind them.
class AccountData {
public:
    explicit AccountData(Database &db) : m_db(db) {}

    Table statement(int carino, double fromSerial = 0, double toSerial = 0);
    Table statementOpening(int carino, double beforeSerial);
    Table invoiceLines(int carino, int idno);
    Table invoiceFooter(int idno);
    Table collection(int idno);
    Table customers(const Session &s, const QString &text, int onlyAccount = 0);  // onlyAccount > 0: that one alone
    // One row per customer the session may act for that meets `filter` (a
    // condition on the customer `c`), with all a representative's customer
    // list shows: contact data, the balance as the statement ends, basket
    // lines and orders per state.
    Table customerRows(const Session &s, const QString &filter, const QVariantList &binds);
    Table customerRows(const CustomerScope &scope, const QString &filter, const QVariantList &binds);
    // The condition on the customer `c` that names whom a session may act
    // for; its values are appended to `binds`.
    static QString actingFor(const Session &s, QVariantList &binds);
    // Whom a session record says it acts for.
    static CustomerScope scopeOf(const Session &s);
    // The condition on the customer `c` that keeps to `scope`; its values are
    // appended to `binds`.
    static QString within(const CustomerScope &scope, QVariantList &binds);
    QVariantMap customerInfo(int carino, const QString &computerId);
    QString accountState(int carino);  // balance text for the card page; empty for an unknown account

private:
    Database &m_db;
};

}  // namespace varo::orderserver
