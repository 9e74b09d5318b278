#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// The representatives' summaries and printed reports.
class ReportData {
public:
    explicit ReportData(Database &db) : m_db(db) {}

    // From a session record: a representative it names counts his own
    // customers, any other record the whole company's.
    StateCounts stateCounts(const Session &s);
    StateCounts stateCounts(const CustomerScope &customers);
    Table customersByState(const Session &s, int state);
    Table customersByState(const CustomerScope &customers, int state);
    Table ordersReport(const CustomerScope &customers, double fromSerial, double toSerial);
    Table bestSellers(const CustomerScope &customers, double fromSerial, double toSerial);
    // `carino` > 0: report 6 is that account's summary. The lists across
    // accounts keep to `customers` and, unless it is "." or empty, to the
    // representative named `rep`.
    QByteArray reportPdf(int report, int carino, const QString &rep, double fromSerial, double toSerial,
                         const CustomerScope &customers = {});

private:
    Database &m_db;
};

}  // namespace varo::orderserver
