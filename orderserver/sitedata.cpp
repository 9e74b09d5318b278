/*
 * SiteData serves the showcase content, settings, exchange rates, badge counts, announcements, a
 * mail outbox and the download list, all read from the database held by reference in m_db. The
 * table methods share one order: declare the columns with makeTable, fill rows through addRow or
 * queryTable, then call finish before returning. Mail moves through three calls: queueMail inserts
 * a row, pendingMail lists rows whose gonderildi is 0 in sirano order, and markMailSent flags one
 * of them. Until markMailSent runs, pendingMail keeps returning the same row.
 */
#include "orderserver/sitedata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"
#include "orderserver/stocktext.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>

// Resources of a static library are linked only when referenced.
static void initServerResources() { Q_INIT_RESOURCE(orderserver); }

namespace varo::orderserver {

using namespace rows;

// The lookup is delegated to settingValue on the shared database, and the caller's fallback is
// passed along unchanged.
QString SiteData::setting(const QString &key, const QString &fallback)
{
    return settingValue(m_db, key, fallback);
}

QByteArray SiteData::bannerGif()
{
    // The comma expression runs the resource registration on the first call only, because a
    // function-local static is initialised once, and C++ makes that initialisation thread-safe.
    static const bool once = (initServerResources(), true);
    Q_UNUSED(once);
    QFile f(QStringLiteral(":/orderserver/banner.gif"));
    // A resource that cannot be opened yields an empty array rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default fallback is an empty string, so a missing setting gives an empty ticker.
QString SiteData::tickerText() { return setting(QStringLiteral("kayanyazi")); }

std::pair<double, double> SiteData::rates()
{
    // A missing setting reads as "0", and non-numeric text also converts to 0.0. The pair is (usd,
    // eur) in that order.
    return {setting(QStringLiteral("usd"), QStringLiteral("0")).toDouble(), setting(QStringLiteral("eur"), QStringLiteral("0")).toDouble()};
}

Table SiteData::badges(const Session &s)
{
    // Columns 0-4: basket lines, new items, campaign items, announcements,
    // balance (a floating-point number).
    auto t = makeTable({{"SEPET", I}, {"YENI", I}, {"KAMPANYA", I}, {"DUYURU", I}, {"BAKIYE", F}});
    QSqlDatabase db = m_db.connection();
    const int sepet = scalar(db, "SELECT COUNT(*) FROM sepet WHERE carino = ?", {s.CARINO}).toInt();
    // The lists show at most kSearchRowCap items, and so do their badges:
    // counting stops there.
    const int yeni = scalar(db, "SELECT COUNT(*) FROM (SELECT 1 FROM stok WHERE yeni = 1 LIMIT ?) t", {kSearchRowCap}).toInt();
    // Customer type 4 gets a campaign badge of 0 without running a query, which matches
    // campaignItems returning no rows for that type.
    const int kamp = s.MusteriTipi == 4
                         ? 0
                         : scalar(db, "SELECT COUNT(*) FROM (SELECT 1 FROM stok WHERE kampanya = 1 LIMIT ?) t", {kSearchRowCap}).toInt();
    const int duyuru = scalar(db, "SELECT COUNT(*) FROM duyuru").toInt();
    // COALESCE turns the NULL that SUM gives for an account with no movements into 0. The balance
    // is debit minus credit, rounded to two decimals.
    const double bakiye = scalar(db, "SELECT COALESCE(SUM(borc - alacak), 0) FROM hareket WHERE carino = ?", {s.CARINO}).toDouble();
    // Values are positional and must follow the column order declared above.
    addRow(*t, {sepet, yeni, kamp, duyuru, round2(bakiye)});
    finish(*t);
    return t;
}

QList<OpeningScreen> SiteData::openingScreens(bool openingOnly)
{
    QList<OpeningScreen> out;
    // With openingOnly, only rows with acilis = 1 are returned. Both queries order by sirano.
    QSqlQuery q = exec(m_db.connection(),
                       openingOnly ? QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyuru WHERE acilis = 1 ORDER BY sirano")
                                   : QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyuru ORDER BY sirano"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

Table SiteData::openingScreensTable()
{
    auto t = makeTable({{"SIRANO", I}, {"RESIM", S}, {"BASLIK", S}, {"ARAMA", S}});
    // false is passed so every announcement is listed, not only the opening ones.
    for (const OpeningScreen &o : openingScreens(false))
        addRow(*t, {o.SiraNo, o.Resim, o.Baslik, o.Arama});
    finish(*t);
    return t;
}

Table SiteData::announcements()
{
    auto t = makeTable({{"SIRANO", I}, {"BASLIK", S}, {"ARAMA", S}});
    // These are the same rows as openingScreensTable, without the picture column.
    for (const OpeningScreen &o : openingScreens(false))
        addRow(*t, {o.SiraNo, o.Baslik, o.Arama});
    finish(*t);
    return t;
}

int SiteData::queueMail(const QString &computerId, const QString &title, const QString &body)
{
    // Lengths are counted in UTF-16 units. A text that is too long throws before anything is
    // inserted.
    if (title.size() > 500 || body.size() > 100000)
        throw RequestError("İleti çok uzun");
    // The time is stored as ISO-8601 UTC text, and computerId is silently cut to 200 characters.
    exec(m_db.connection(), "INSERT INTO postakutusu (zaman, bilgisayarid, baslik, govde) VALUES (?,?,?,?)",
         {QDateTime::currentDateTimeUtc().toString(Qt::ISODate), computerId.left(200), title, body});
    // The result is 1 whenever the length check passes and exec returns.
    return 1;
}

QList<OutboxMail> SiteData::pendingMail(int limit)
{
    QList<OutboxMail> out;
    // limit bounds the batch, and ascending sirano yields the oldest queued rows first.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT sirano, zaman, bilgisayarid, baslik, govde FROM postakutusu WHERE gonderildi = 0 ORDER BY sirano LIMIT ?",
                       {limit});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()});
    return out;
}

void SiteData::markMailSent(int sirano)
{
    // An unknown sirano updates no row.
    exec(m_db.connection(), "UPDATE postakutusu SET gonderildi = 1 WHERE sirano = ?", {sirano});
}

Table SiteData::files()
{
    // queryTable fills the declared columns positionally from the three selected fields.
    auto t = queryTable(m_db.connection(), {{"SIRANO", I}, {"ADI", S}, {"ACIKLAMA", S}},
                        "SELECT sirano, adi, aciklama FROM dosya ORDER BY sirano");
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
