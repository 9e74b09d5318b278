#pragma once

#include "orderserver/records.h"

#include <utility>

namespace varo::orderserver {

class Database;

// The showcase around the lists (ticker, banner, badges, opening screens),
// settings and rates, the mail outbox and the files offered for download.
class SiteData {
public:
    explicit SiteData(Database &db) : m_db(db) {}

    QString tickerText();
    QByteArray bannerGif();  // the animated header banner
    QString setting(const QString &key, const QString &fallback = {});
    std::pair<double, double> rates();
    Table badges(const Session &s);
    QList<OpeningScreen> openingScreens(bool openingOnly);
    Table openingScreensTable();
    Table announcements();
    int queueMail(const QString &computerId, const QString &title, const QString &body);
    QList<OutboxMail> pendingMail(int limit);  // not yet sent, oldest first
    void markMailSent(int sirano);
    Table files();

private:
    Database &m_db;
};

}  // namespace varo::orderserver
