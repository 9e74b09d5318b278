#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// The representatives' summaries and printed reports.
class ReportData {
public:
    explicit ReportData(Database &db) : m_db(db) {}

    StateCounts stateCounts(const Session &s);
    Table customersByState(const Session &s, int state);
    Table ordersReport(const Session &s, double fromSerial, double toSerial);
    Table bestSellers(const Session &s, double fromSerial, double toSerial);
    QByteArray reportPdf(int report, int carino, const QString &rep, double fromSerial, double toSerial);

private:
    Database &m_db;
};

}  // namespace varo::orderserver
