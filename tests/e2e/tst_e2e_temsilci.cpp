/*
 * Checks what the sales representative's customer selection gets from a server started in open
 * mode, comparing each answer with the database read directly. The lists per button, the counts on
 * the buttons and the customer columns are checked against SQL run through carinolar. Reports are
 * fetched with RaporGetir, written to a file, and rendered and read back with pdftoppm and
 * pdftotext. Each test runs once per engine row, and init brings the server up first.
 */
#include "orderserver/database.h"
#include "orderserver/seed.h"
#include "protocol/dataset.h"
#include "protocol/numberformat.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"
#include "tests/support/serverfixture.h"

#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace varo;
using namespace varo::orderserver;

// What a sales representative's customer selection gets from the real server
// program: customers listed by order state, the counts on the buttons, and
// the PDF reports, checked against the database behind the server.
class TestE2eTemsilci : public QObject {
    Q_OBJECT

private:
    // The server runs open (--compat): these calls are about what the windows read and
    // change; who may act for whom is tested in tst_orderserver_access and tst_e2e_server.
    testsupport::EngineServer m_server{{QStringLiteral("e2e_temsilci"), SeedOptions{500, 24, 120}, {"--compat"}, {}}};

    // The session carries CARINO, Sirano 1, MusteriTipi from type and SaticiNo from saticiNo. Type
    // 2 sees every customer; type 1 with a SaticiNo is checked below against that representative's
    // own customers.
    std::unique_ptr<TSonucBilgisi> session(int type, int saticiNo = 0, int carino = 2) const
    {
        auto s = std::make_unique<TSonucBilgisi>();
        s->setCARINO(carino);
        s->setSirano(1);
        s->setMusteriTipi(type);
        s->setSaticiNo(saticiNo);
        return s;
    }
    template <class F>
    auto withClient(F &&f)
    {
        // No login fields are set, since the server runs with --compat.
        Connection c;
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = m_server.port;
        c.Open();
        TServerMethods1Client client(c);
        return f(client);
    }
    // The database the server works on, read beside it.
    QSet<int> carinolar(const QString &sql, const QVariantList &binds = {})
    {
        // Opens its own database connection with the server's configuration and runs sql with
        // binds in order. An error ends the whole run through qFatal. The first column is
        // collected as a set, so repeated values count once.
        Database db(m_server.config());
        QSqlQuery q(db.connection());
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        QSet<int> s;
        while (q.next())
            s.insert(q.value(0).toInt());
        return s;
    }
    static QSet<int> listed(const DataSet &t, int *rows = nullptr)
    {
        // Collects the CARINO of every row. When rows is given, it also reports the row count, so
        // a caller can tell a customer listed twice: the count would exceed the set's size.
        QSet<int> s;
        const Field *f = t.fieldByName(QStringLiteral("CARINO"));
        for (int i = 0; i < t.recordCount(); ++i)
            s.insert(int(f->intAt(i)));
        if (rows)
            *rows = t.recordCount();
        return s;
    }
    QByteArray report(int no, int carino, const QString &rep, QDate from, QDate to)
    {
        return withClient([&](TServerMethods1Client &c) {
            qint64 size = 0;
            // The dates go over as serial numbers from dateToSerial. The answer is returned only
            // when its length matches size; otherwise an empty array comes back.
            QIODevice *s = c.RaporGetir(no, no, 1, carino, rep, dateToSerial(from), dateToSerial(to), size);
            const QByteArray b = s->readAll();
            return b.size() == size ? b : QByteArray();
        });
    }
    // Text of the first page as a reader sees it, after checking that it renders.
    QString firstPage(const QByteArray &pdf)
    {
        // Writes the PDF into the server's directory as r.pdf. It renders page 1 at 50 dpi into a
        // single r.png, which must exceed 1000 bytes to count as rendered, then deletes it.
        // pdftotext then prints page 1 with its layout to standard output. Any failed step returns
        // an empty string.
        const QString in = m_server.dir(QStringLiteral("r.pdf"));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return {};
        f.close();
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", in, m_server.dir("r")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0 || QFileInfo(m_server.dir("r.png")).size() < 1000)
            return {};
        QFile::remove(m_server.dir("r.png"));
        p.start(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", "-layout", in, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        // Fails the whole run, not a single test, when pdftoppm cannot be found.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QFAIL("pdftoppm (poppler-utils) is needed to render the reports");
    }
    void initTestCase_data() { testsupport::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(QString, postgres);
        QString error;
        QVERIFY2(m_server.ensure(postgres, &error), qPrintable(error));
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }

    // Every button lists exactly the customers in its state, once each; a
    // representative sees only his own among them.
    void stateLists()
    {
        for (int n = 1; n <= 7; ++n) {
            // Button 1 expects customers with any basket row. Buttons 2 to 7 expect customers with
            // an order in state n - 2: button 2 gets state 0, and button 7 gets state 5.
            const QSet<int> expected = n == 1 ? carinolar("SELECT DISTINCT carino FROM sepet")
                                              : carinolar("SELECT DISTINCT carino FROM siparis WHERE durum = ?", {n - 2});
            // An empty expected set would make the comparison below pass vacuously, so the demo
            // data must cover every state.
            QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("the demo data has nobody in state %1").arg(n)));
            int rows = 0;
            // rows equal to the set's size shows that no customer is listed twice.
            const QSet<int> all = withClient([&](TServerMethods1Client &c) { return listed(*c.CariSepetVer(session(2), n), &rows); });
            QCOMPARE(all, expected);
            QCOMPARE(rows, int(expected.size()));
            // Representative 1 must see exactly those expected customers whose saticino is 1.
            const QSet<int> own = withClient([&](TServerMethods1Client &c) { return listed(*c.CariSepetVer(session(1, 1), n)); });
            QCOMPARE(own, expected & carinolar("SELECT carino FROM cari WHERE saticino = 1"));
        }
        // A number no button sends is refused, not answered with nobody.
        bool refused = false;
        // Button 8 must throw; an empty answer would leave refused false.
        try {
            withClient([&](TServerMethods1Client &c) { return c.CariSepetVer(session(2), 8); });
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // The counts on the buttons are those of all customers, whatever account
    // the session names.
    void counts()
    {
        // Counts distinct order numbers in one state.
        auto orders = [&](int durum) {
            return carinolar("SELECT sirano FROM siparis WHERE durum = ?", {durum}).size();
        };
        const TTusSonuclari t = withClient([&](TServerMethods1Client &c) {
            // Kopyala fills a local TTusSonuclari, so the lambda returns it by value.
            TTusSonuclari k;
            k.Kopyala(*c.TusSonuclariVer(std::make_unique<TSonucBilgisi>()));
            return k;
        });
        // The six counts follow the states in order: Alindi is state 0, and so on up to
        // SevkEdildi, state 5.
        QCOMPARE(t.Alindi(), orders(0));
        QCOMPARE(t.Onaylandi(), orders(1));
        QCOMPARE(t.Goruldu(), orders(2));
        QCOMPARE(t.ParcaliHazirlandi(), orders(3));
        QCOMPARE(t.Hazirlandi(), orders(4));
        QCOMPARE(t.SevkEdildi(), orders(5));
        // SepetSayisi counts customers with a basket: all of them for type 2, and only those with
        // saticino 1 for representative 1.
        const int baskets = withClient([&](TServerMethods1Client &c) { return c.SepetSayisi(session(2)); });
        QCOMPARE(baskets, int(carinolar("SELECT DISTINCT carino FROM sepet").size()));
        const int own = withClient([&](TServerMethods1Client &c) { return c.SepetSayisi(session(1, 1)); });
        QCOMPARE(own, int(carinolar("SELECT DISTINCT s.carino FROM sepet s JOIN cari c ON c.carino = s.carino WHERE c.saticino = 1").size()));
    }

    // Search and state lists carry every column the grid and the info panel bind.
    void columns_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("search") << 0;
        QTest::newRow("received") << 2;
        QTest::newRow("basket") << 1;
    }
    void columns()
    {
        QFETCH(int, n);
        const QStringList names = withClient([&](TServerMethods1Client &c) {
            // Row 0 of the data reads the columns of CariAra with an empty text; the other rows
            // read the columns of CariSepetVer for buttons 2 and 1.
            DataSet *t = n == 0 ? c.CariAra(session(2), QString()) : c.CariSepetVer(session(2), n);
            QStringList l;
            for (int i = 0; i < t->fieldCount(); ++i)
                l << t->field(i)->fieldName();
            return l;
        });
        for (const char *c : {"CARINO", "CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "SEPET", "ALINDI", "ONAYLANDI",
                              "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI", "OZELKOD", "ANAGRUP", "ALTGRUP", "YETKILI", "ADRES1",
                              "ADRES2", "ILCE", "IL", "VERGIDAIRESI", "VERGINO", "TEL1", "TEL2", "FAX1", "FAX2", "GSM", "EMAIL",
                              "VADE", "INDIRIM", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5", "VADEKONTROLGUN", "VADEKONTROLAY"})
            QVERIFY2(names.contains(QLatin1String(c)), c);
    }

    // A customer's row agrees with its statement and its orders.
    void customerRow()
    {
        withClient([&](TServerMethods1Client &c) {
            // The code 120.01.007 must find exactly one row, which is compared with
            // CariEkstreVer(7).
            DataSet *t = c.CariAra(session(2), QStringLiteral("120.01.007"));
            QCOMPARE(t->recordCount(), 1);
            DataSet *ekstre = c.CariEkstreVer(7);
            // The last statement row carries the running balance and its mark. An empty statement
            // means 0 and an empty text.
            const double bakiye = ekstre->recordCount() ? ekstre->fieldByName("BAKIYE")->doubleAt(ekstre->recordCount() - 1) : 0;
            QCOMPARE(t->fieldByName("TLBAKIYE")->doubleAt(0), bakiye);
            QCOMPARE(t->fieldByName("DURUM")->stringAt(0).trimmed(),
                     ekstre->recordCount() ? ekstre->fieldByName("D")->stringAt(ekstre->recordCount() - 1).trimmed() : QString());
            // ALINDI must equal the number of customer 7's orders in state 0.
            QCOMPARE(int(t->fieldByName("ALINDI")->intAt(0)),
                     int(carinolar("SELECT sirano FROM siparis WHERE carino = 7 AND durum = 0").size()));
        });
    }

    // The summary of one account: a real PDF whose first page renders and
    // names the account with the balance of its statement.
    void summaryReport()
    {
        // Report 6 for account 7, with both dates on the same day.
        const QByteArray pdf = report(6, 7, QStringLiteral("AYŞE KARACA"), QDate(2026, 12, 1), QDate(2026, 12, 1));
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = firstPage(pdf);
        QVERIFY2(!text.isEmpty(), "the first page does not render");
        const double bakiye = withClient([&](TServerMethods1Client &c) {
            // CariEkstreVer2 to the report's date gives the balance its first page must show.
            DataSet *e = c.CariEkstreVer2(7, 0, dateToSerial(QDate(2026, 12, 1)));
            return e->recordCount() ? e->fieldByName("BAKIYE")->doubleAt(e->recordCount() - 1) : 0.0;
        });
        const QString name = withClient([&](TServerMethods1Client &c) {
            return c.CariAra(session(2), QStringLiteral("120.01.007"))->fieldByName("CARIADI")->stringAt(0);
        });
        QVERIFY2(text.contains(name), qPrintable(text));
        // The balance is formatted as the report prints it, Turkish style: 1234.5 becomes
        // 1.234,50.
        QVERIFY2(text.contains(formatFloat(QStringLiteral("#,###,##0.00"), bakiye, turkishLocale())), qPrintable(text));
    }

    void otherReports_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QString>("shown");
        // With . as the representative, report 6 covers all receivables, and its first page shows
        // Toplu Alacak. A representative's name is shown on that representative's report.
        QTest::newRow("all receivables") << 6 << "." << "Toplu Alacak";
        QTest::newRow("receivables of one representative") << 6 << "MEHMET ÖZTÜRK" << "MEHMET ÖZTÜRK";
        QTest::newRow("purchase and sales table") << 7 << "AYŞE KARACA" << "AYŞE KARACA";
    }
    void otherReports()
    {
        QFETCH(int, no);
        QFETCH(QString, rep);
        QFETCH(QString, shown);
        // Account 0 and a half-year range for every row.
        const QByteArray pdf = report(no, 0, rep, QDate(2026, 6, 1), QDate(2026, 12, 1));
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = firstPage(pdf);
        QVERIFY2(text.contains(shown), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestE2eTemsilci)
#include "tst_e2e_temsilci.moc"
