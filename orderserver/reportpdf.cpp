/*
 * Builds the PDF reports of the order server. ReportData::reportPdf picks a report by its number
 * and turns the requested day range into ISO day texts. One of three helpers queries the database
 * and writes an HTML body of headings and bordered tables. renderPdf then lays that HTML out with
 * QTextDocument and paints it page by page onto A4 pages through QPdfWriter, into an in-memory
 * byte array. Amounts are printed with Turkish number formatting, days as dd.MM.yyyy, and database
 * text is HTML-escaped before it goes into the markup.
 */
#include "orderserver/accountdata.h"
#include "orderserver/database.h"
#include "orderserver/datarows.h"
#include "orderserver/reportdata.h"

#include <QBuffer>
#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTextDocument>

#include <cmath>

namespace varo::orderserver {

using namespace rows;

namespace {

// Uses Turkish grouping and a decimal comma with two decimals, so 1234.5 prints as 1.234,50; every
// amount in the reports goes through here.
QString money(double v) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2); }

// Lays out the whole HTML once and paints it one page at a time, so the text flows over as many A4
// pages as the document layout needs.
QByteArray renderPdf(const QString &html)
{
    QByteArray out;
    // The PDF is written into `out` through this buffer, so the report is built in memory.
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buf);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 96 dpi the writer's width and height in device pixels are in the same units the text
    // layout uses, so one document page equals one printed page.
    pdf.setResolution(96);
    pdf.setTitle(QStringLiteral("Rapor"));
    pdf.setCreator(QStringLiteral("varo-orderserver"));
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    doc.setHtml(html);
    // Gives the document the writer's page size, so pageCount and the page breaks follow the
    // printed page.
    doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
    QPainter painter(&pdf);
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            pdf.newPage();
        painter.save();
        // Page p shows the layout from p page heights down. Shifting up by that amount and drawing
        // only that slice puts the slice at the top of the new page: with a 1000-unit page, page 2
        // draws the slice 2000–3000 at 0–1000.
        painter.translate(0, -p * pdf.height());
        doc.drawContents(&painter, QRectF(0, p * pdf.height(), pdf.width(), pdf.height()));
        painter.restore();
    }
    // Ending the painter finishes the PDF before the buffer is closed and `out` is returned.
    painter.end();
    buf.close();
    return out;
}

QString esc(const QVariant &v) { return v.toString().toHtmlEscaped(); }
// An ISO text that does not parse gives an invalid date, and so an empty cell.
QString dmy(const QString &iso) { return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")); }
// "B" the customer owes, "A" is owed, as the statement marks a balance.
QString side(double v) { return v > 0 ? QStringLiteral(" B") : v < 0 ? QStringLiteral(" A") : QString(); }
// A representative named in a request; "." and nothing mean all of them.
bool anyRep(const QString &rep) { return rep.trimmed().isEmpty() || rep.trimmed() == QLatin1String("."); }

// Shared opening tag of every report table; each section writes its own closing tag.
const char *const kTable = "<table border=1 cellspacing=0 cellpadding=3 width=100%>";

// One account as of a day: who it is, its balance, its last movements with
// the statement's running balance, its open order balance and its orders.
QString customerSummary(QSqlDatabase db, int carino, const QString &day)
{
    QSqlQuery c = exec(db, "SELECT c.carikod, c.cariadi, c.yetkili, c.adres1, c.adres2, c.ilce, c.sehir, c.vergidairesi, c.vergino, "
                           "c.tel1, c.gsm, c.email, c.vade, c.iskonto, COALESCE(t.adi, '') FROM cari c "
                           "LEFT JOIN satici t ON t.saticino = c.saticino WHERE c.carino = ?", {carino});
    // An unknown account ends the request with an error, not with an empty report.
    if (!c.next())
        throw RequestError("Cari bulunamadı");
    QString h = QStringLiteral("<h2>Cari Özeti</h2><p>Tarih: %1</p>").arg(dmy(day));
    // Uses two arg calls because QString::arg takes at most nine strings at once. The first call
    // fills %1 to %9, and the second fills the seven left, %10 to %16, in order.
    h += QStringLiteral("%1<tr><td width=25%><b>Cari Kod</b></td><td>%2</td></tr><tr><td><b>Cari Adı</b></td><td>%3</td></tr>"
                        "<tr><td><b>Yetkili</b></td><td>%4</td></tr><tr><td><b>Adres</b></td><td>%5 %6 %7/%8</td></tr>"
                        "<tr><td><b>Vergi D. / No</b></td><td>%9 / %10</td></tr><tr><td><b>Telefon / Gsm</b></td><td>%11 / %12</td></tr>"
                        "<tr><td><b>E-mail</b></td><td>%13</td></tr><tr><td><b>Vade (Gün) / İndirim %</b></td><td>%14 / %15</td></tr>"
                        "<tr><td><b>Temsilci</b></td><td>%16</td></tr></table>")
             .arg(QLatin1String(kTable), esc(c.value(0)), esc(c.value(1)), esc(c.value(2)), esc(c.value(3)), esc(c.value(4)),
                  esc(c.value(5)), esc(c.value(6)), esc(c.value(7)))
             .arg(esc(c.value(8)), esc(c.value(9)), esc(c.value(10)), esc(c.value(11)), esc(c.value(12)),
                  QLocale(QLocale::Turkish).toString(c.value(13).toDouble()), esc(c.value(14)));

    // The statement up to the day, with its running balance kept to the cent.
    QSqlQuery m = exec(db, "SELECT tarih, vade, evrakno, turadi, aciklama, borc, alacak FROM hareket WHERE carino = ? AND tarih <= ? "
                           "ORDER BY tarih, idno", {carino, day});
    // The totals of each side and the balance run over every movement up to the day, although only
    // the last lines are printed.
    double borc = 0, alacak = 0, bakiye = 0;
    QStringList lines;
    while (m.next()) {
        const double b = m.value(5).toDouble(), a = m.value(6).toDouble();
        borc += b;
        alacak += a;
        // Example: a debit of 100,00 followed by a credit of 30,00 shows 70,00 B on the second
        // line.
        bakiye = round2(bakiye + b - a);
        // Zero debit or credit cells stay blank; the balance cell always carries its side mark.
        lines << QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td align=right>%5</td><td align=right>%6</td>"
                                "<td align=right>%7%8</td></tr>")
                     .arg(dmy(m.value(0).toString()), dmy(m.value(1).toString()), esc(m.value(2)), esc(m.value(3)),
                          b ? money(b) : QString(), a ? money(a) : QString(), money(bakiye), side(bakiye));
    }
    h += QStringLiteral("<h3>Hesap Durumu</h3>%1<tr><th>Toplam Borç</th><th>Toplam Alacak</th><th>Bakiye</th></tr>"
                        "<tr><td align=right>%2</td><td align=right>%3</td><td align=right><b>%4%5</b></td></tr></table>")
             .arg(QLatin1String(kTable), money(round2(borc)), money(round2(alacak)), money(bakiye), side(bakiye));
    h += QStringLiteral("<h3>Son Hareketler</h3>%1<tr><th>Tarih</th><th>Vade</th><th>Evrak No</th><th>Türü</th><th>Borç</th>"
                        "<th>Alacak</th><th>Bakiye</th></tr>").arg(QLatin1String(kTable));
    // Prints only the last 15 lines. With 40 lines, mid starts at 25; with fewer than 15, the
    // start is clamped to 0 and all lines are shown.
    h += lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join(QString());
    h += QStringLiteral("</table>");

    // What is still to be delivered, as the order balances list it.
    QSqlQuery o = exec(db, "SELECT COUNT(*), COALESCE(SUM((l.miktar - l.teslimedilen) * l.fiyat * (1 - l.indirim / 100.0)), 0) "
                           "FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno "
                           "WHERE o.carino = ? AND l.miktar > l.teslimedilen AND o.durum < 5", {carino});
    // The aggregate always yields one row, with a count and sum of zero when nothing is open, so
    // the row is read without a check. Only lines with undelivered quantity in orders below state
    // 5 count.
    o.next();
    h += QStringLiteral("<h3>Açık Sipariş Bakiyeleri</h3>%1<tr><th>Satır</th><th>Tutar (KDV Hariç)</th></tr>"
                        "<tr><td align=right>%2</td><td align=right>%3</td></tr></table>")
             .arg(QLatin1String(kTable), o.value(0).toString(), money(round2(o.value(1).toDouble())));
    return h;
}

// Receivables of all accounts (or one representative's) as of a day: what is
// due by then, what falls due later, and the balance.
QString receivablesByDue(QSqlDatabase db, const QString &rep, const QString &day, const CustomerScope &customers)
{
    QString where = QStringLiteral("h.tarih <= ?");
    // The representative's binds and the scope's binds are appended after these three, because
    // their placeholders come after the date limit in the WHERE.
    QVariantList binds{day, day, day};
    // The name is trimmed the same way anyRep tests it, so " ABC " filters on "ABC".
    if (!anyRep(rep)) {
        where += QStringLiteral(" AND t.adi = ?");
        binds << rep.trimmed();
    }
    where += QStringLiteral(" AND ") + AccountData::within(customers, binds);
    QSqlQuery q = exec(db, QStringLiteral("SELECT c.carikod, c.cariadi, COALESCE(t.adi, ''), "
                                          "SUM(CASE WHEN h.vade <= ? THEN h.borc - h.alacak ELSE 0 END), "
                                          "SUM(CASE WHEN h.vade > ? THEN h.borc - h.alacak ELSE 0 END), SUM(h.borc - h.alacak) "
                                          "FROM hareket h JOIN cari c ON c.carino = h.carino LEFT JOIN satici t ON t.saticino = c.saticino "
                                          "WHERE %1 GROUP BY c.carikod, c.cariadi, t.adi ORDER BY c.carikod").arg(where),
                       // the first two binds are the CASE days, the third the WHERE's
                       binds);
    // A blank or "." representative prints as Tümü; a named one is escaped before it goes into the
    // HTML.
    QString h = QStringLiteral("<h2>Cari Toplu Alacak Vadeleri</h2><p>Tarih: %1 &nbsp; Temsilci: %2</p>")
                    .arg(dmy(day), anyRep(rep) ? QStringLiteral("Tümü") : rep.trimmed().toHtmlEscaped());
    h += QStringLiteral("%1<tr><th>Cari Kod</th><th>Cari Adı</th><th>Temsilci</th><th>Vadesi Gelen</th><th>Vadesi Gelmeyen</th>"
                        "<th>Bakiye</th></tr>").arg(QLatin1String(kTable));
    double td = 0, tn = 0, tb = 0;
    while (q.next()) {
        // Each account's sums are rounded before use: d is what falls due by the day, n what falls
        // due later, and b the whole balance.
        const double d = round2(q.value(3).toDouble()), n = round2(q.value(4).toDouble()), b = round2(q.value(5).toDouble());
        // Skips accounts with nothing due and a zero balance. An account whose balance is all due
        // later still shows, because its b is not zero.
        if (b == 0 && d == 0)
            continue;
        // The grand totals add the rounded figures that were printed, so the Toplam row matches
        // the columns above it.
        td += d;
        tn += n;
        tb += b;
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=right>%4</td><td align=right>%5</td><td align=right>%6%7</td></tr>")
                 .arg(esc(q.value(0)), esc(q.value(1)), esc(q.value(2)), money(d), money(n), money(b), side(b));
    }
    h += QStringLiteral("<tr><th colspan=3>Toplam</th><th align=right>%1</th><th align=right>%2</th><th align=right>%3%4</th></tr></table>")
             .arg(money(round2(td)), money(round2(tn)), money(round2(tb)), side(round2(tb)));
    return h;
}

// Sales and collections per account over a period, for one representative's
// accounts or all.
QString salesTable(QSqlDatabase db, const QString &rep, const QString &from, const QString &to, const CustomerScope &customers)
{
    QString where = QStringLiteral("h.tarih >= ? AND h.tarih <= ?");
    // from and to bind first, then the optional representative, then whatever the scope adds,
    // following the placeholder order of the WHERE.
    QVariantList binds{from, to};
    if (!anyRep(rep)) {
        where += QStringLiteral(" AND t.adi = ?");
        binds << rep.trimmed();
    }
    where += QStringLiteral(" AND ") + AccountData::within(customers, binds);
    QSqlQuery q = exec(db, QStringLiteral("SELECT c.carikod, c.cariadi, COALESCE(t.adi, ''), SUM(h.borc), SUM(h.alacak) FROM hareket h "
                                          "JOIN cari c ON c.carino = h.carino LEFT JOIN satici t ON t.saticino = c.saticino WHERE %1 "
                                          "GROUP BY c.carikod, c.cariadi, t.adi ORDER BY c.carikod").arg(where),
                       binds);
    QString h = QStringLiteral("<h2>Cari Alış Satış Tablosu</h2><p>%1 - %2 &nbsp; Temsilci: %3</p>")
                    .arg(dmy(from), dmy(to), anyRep(rep) ? QStringLiteral("Tümü") : rep.trimmed().toHtmlEscaped());
    h += QStringLiteral("%1<tr><th>Cari Kod</th><th>Cari Adı</th><th>Temsilci</th><th>Satış</th><th>Tahsilat</th><th>Fark</th></tr>")
             .arg(QLatin1String(kTable));
    double ts = 0, tt = 0;
    while (q.next()) {
        // Satış is the period's debits and Tahsilat its credits, each rounded per account. Fark is
        // their difference: 1.500,00 sold and 400,00 collected give 1.100,00.
        const double b = round2(q.value(3).toDouble()), a = round2(q.value(4).toDouble());
        // Unlike the receivables list, every account with a movement in the period is listed, even
        // one whose sums are zero.
        ts += b;
        tt += a;
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=right>%4</td><td align=right>%5</td><td align=right>%6</td></tr>")
                 .arg(esc(q.value(0)), esc(q.value(1)), esc(q.value(2)), money(b), money(a), money(round2(b - a)));
    }
    // The total difference is taken from the two summed columns, so it equals Satış minus Tahsilat
    // in the Toplam row.
    h += QStringLiteral("<tr><th colspan=3>Toplam</th><th align=right>%1</th><th align=right>%2</th><th align=right>%3</th></tr></table>")
             .arg(money(round2(ts)), money(round2(tt)), money(round2(ts - tt)));
    return h;
}

}  // namespace

QByteArray ReportData::reportPdf(int report, int carino, const QString &rep, double fromSerial, double toSerial,
                                 const CustomerScope &customers)
{
    // Only reports 6 and 7 are made here; any other number fails before a connection is taken.
    if (report != 6 && report != 7)
        throw RequestError("Rapor bulunamadı");
    QSqlDatabase db = m_db.connection();
    // A day of 0 is no limit.
    const QString from = fromSerial > 0 ? isoOf(fromSerial) : QStringLiteral("1900-01-01");
    const QString to = toSerial > 0 ? isoOf(toSerial) : QDate::currentDate().toString(Qt::ISODate);
    QString body;
    // Report 6 reads only `to`. An account number above zero gives that account's summary as of
    // the day; otherwise it gives the receivables of every account in scope. `from` is used only
    // by report 7.
    if (report == 6)
        body = carino > 0 ? customerSummary(db, carino, to) : receivablesByDue(db, rep, to, customers);
    else
        body = salesTable(db, rep, from, to, customers);
    // The body is wrapped into a single HTML page before layout.
    return renderPdf(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
}

}  // namespace varo::orderserver
