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
    QVariantMap customerInfo(int carino, const QString &computerId);
    QString accountState(int carino);  // the dealer portal's query text

private:
    Database &m_db;
};

}  // namespace varo::orderserver
