/*
 * Runs the method client against the real order server program on a loopback port and checks
 * logins, refusals, stock search, the basket-to-order flow, account history, the startup calls and
 * many callers at once. Each test runs once per engine row. Before each test, init has the
 * EngineServer fixture bring the server up on that engine. Every call goes through withClient,
 * which opens a fresh Connection, logs in from one of the two computers registered at seeding and
 * wraps the connection in a TServerMethods1Client. Tests change database rows through the server,
 * so some first empty the baskets they use to start from a known state.
 */
#include "catalogue/aramametni.h"
#include "orderserver/database.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"
#include "tests/support/serverfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>
#include <QtTest>

#include <atomic>
#include <csignal>

using namespace varo;
using namespace varo::orderserver;

// The method client against the real server program on loopback, on SQLite
// and, when VARO_TEST_POSTGRES_URL is set, on PostgreSQL.
class TestE2eServer : public QObject {
    Q_OBJECT

private:
    // The last callback runs on the seeded database and registers the two computers the tests log
    // in from: E2E-PC under the user BAYI and E2E-ADMIN under YONETICI.
    testsupport::EngineServer m_server{{QStringLiteral("e2e"), SeedOptions{2000, 20, 60}, {}, [](Database &db) {
        Repository(db).identity.registerComputer(QStringLiteral("E2E-PC"), QStringLiteral("BAYI"));
        Repository(db).identity.registerComputer(QStringLiteral("E2E-ADMIN"), QStringLiteral("YONETICI"));
    }}};

    // The calls act as the type 2 user, who may act for every customer;
    // the login as the dealer on its own computer.
    void configure(Connection &c, const QString &computer = QStringLiteral("E2E-ADMIN")) const
    {
        // Derives the login from the computer: E2E-PC logs in as BAYI and any other computer as
        // YONETICI. The password is the user name followed by 123, the same form the login test
        // reads back as BAYI123.
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = m_server.port;
        c.loginComputer = computer;
        c.loginUser = computer == QLatin1String("E2E-PC") ? QStringLiteral("BAYI") : QStringLiteral("YONETICI");
        c.loginPassword = c.loginUser + QStringLiteral("123");
    }
    std::unique_ptr<TSonucBilgisi> session(int carino = 1, int type = 0) const
    {
        // A fresh session object for each call: CARINO from carino, Sirano 1, MusteriTipi from
        // type and a fixed carikod. Most tests pass the defaults, account 1 and type 0.
        auto s = std::make_unique<TSonucBilgisi>();
        s->setCARINO(carino);
        s->setSirano(1);
        s->setMusteriTipi(type);
        s->setcarikod(QStringLiteral("120.01.001"));
        return s;
    }
    template <class F>
    auto withClient(F &&f, const QString &computer = QStringLiteral("E2E-ADMIN"))
    {
        // Each call gets its own connection, opened before the client wraps it. The connection
        // lives only until f returns, and f's result is handed back to the caller.
        Connection c;
        configure(c, computer);
        c.Open();
        TServerMethods1Client client(c);
        return f(client);
    }

private slots:
    // Adds the engine rows as global data, so every test below runs once per row; init reads its
    // postgres column from them.
    void initTestCase_data() { testsupport::addEngineRows(); }

    void init()
    {
        // An empty postgres value means the SQLite row. ensure must succeed before the test body
        // runs, and on failure its error text is the message shown.
        QFETCH_GLOBAL(QString, postgres);
        QString error;
        QVERIFY2(m_server.ensure(postgres, &error), qPrintable(error));
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }

    void login()
    {
        // Logged in as the dealer. BuyukGetir on the registered computer returns its user,
        // password, active flag 1 and version 5. On an unknown computer it still returns an
        // object, with Varmi false rather than a null pointer.
        withClient([&](TServerMethods1Client &c) {
            TSonucBilgisi *known = c.BuyukGetir(QStringLiteral("E2E-PC"));
            QVERIFY(known);
            QVERIFY(known->Varmi());
            QCOMPARE(known->ADI(), QStringLiteral("BAYI"));
            QCOMPARE(known->SIFRE(), QStringLiteral("BAYI123"));
            QCOMPARE(known->AKTIF(), 1);
            QCOMPARE(known->Version(), 5);
            TSonucBilgisi *unknown = c.BuyukGetir(QStringLiteral("NO-SUCH-PC"));
            QVERIFY(unknown);
            QVERIFY(!unknown->Varmi());
        }, QStringLiteral("E2E-PC"));
    }

    // On the wire: a connection without credentials, or with someone else's,
    // learns no password and acts for no account; the dealer for its own.
    void strictByDefault()
    {
        Connection anonymous;
        configure(anonymous);
        // configure set the host and port. Clearing the three login fields afterwards leaves a
        // connection that sends no credentials.
        anonymous.loginComputer = anonymous.loginUser = anonymous.loginPassword = QString();
        anonymous.Open();
        TServerMethods1Client client(anonymous);
        TSonucBilgisi *known = client.BuyukGetir(QStringLiteral("E2E-PC"));
        QVERIFY(known && known->Varmi());
        // The record is found, but its password comes back empty. In compat mode below, the same
        // call returns BAYI123.
        QCOMPARE(known->SIFRE(), QString());
        QVERIFY_THROWS_EXCEPTION(ServerError, client.SepetVer(1));
        // The connection stays usable after a refusal.
        QCOMPARE(client.EchoString(QStringLiteral("x")), QStringLiteral("x"));
        // The dealer may read basket 1 but is refused reading and clearing account 3, each refusal
        // raised as ServerError.
        withClient([&](TServerMethods1Client &c) {
            QVERIFY(c.SepetVer(1));
            QVERIFY_THROWS_EXCEPTION(ServerError, c.SepetVer(3));
            QVERIFY_THROWS_EXCEPTION(ServerError, c.SepetHepsiniSil(session(3)));
        }, QStringLiteral("E2E-PC"));
    }

    // --compat: the open behaviour for clients that send no credentials.
    void compatIsOpen()
    {
        QFETCH_GLOBAL(QString, postgres);
        // compat mode is the same on every engine, so only the SQLite row runs it.
        if (!postgres.isEmpty())
            QSKIP("the mode does not depend on the engine");
        QProcess server;
        QString error;
        // Starts a second server process on the same database file, with --compat. The returned
        // port is empty on failure, with the reason in error.
        const QString port = testsupport::startServer(server, QStringLiteral(VARO_ORDERSERVER_BIN),
                                                      {QStringLiteral("--db"), m_server.file,
                                                       QStringLiteral("--compat")}, &error);
        QVERIFY2(!port.isEmpty(), qPrintable(error));
        // The open mode is announced on the server's standard error before any call is made.
        QVERIFY(QString::fromUtf8(server.readAllStandardError()).contains(QStringLiteral("NOT authenticated")));
        {
            // No login fields are set, yet the password is returned and account 3's basket can be
            // read. The block closes the connection before the process is terminated.
            Connection c;
            c.HostName = QStringLiteral("127.0.0.1");
            c.Port = port;
            c.Open();
            TServerMethods1Client client(c);
            QCOMPARE(client.BuyukGetir(QStringLiteral("E2E-PC"))->SIFRE(), QStringLiteral("BAYI123"));
            QVERIFY(client.SepetVer(3));
        }
        server.terminate();
        // The test fails if the process has not ended within 20 seconds.
        QVERIFY(server.waitForFinished(20000));
    }

    void stockSearchAndPicture_data()
    {
        QTest::addColumn<QString>("text");
        // Dash, blank and a lower-case dotted form must all find stock 17 as the first row.
        QTest::newRow("dash") << "BP-1017";
        QTest::newRow("blank") << "BP 1017";
        QTest::newRow("dot lower") << "bp.1017";
    }
    void stockSearchAndPicture()
    {
        QFETCH(QString, text);
        withClient([&](TServerMethods1Client &c) {
            DataSet *t = c.StokAraVaro(text, session());
            QVERIFY(t && t->recordCount() >= 1);
            t->first();
            QCOMPARE(t->fieldByName("STOK_STOKNO")->asInteger(), 17);
            qint64 boy = 0;
            // ResimVer5 fills boy with the picture's length. The bytes read must match it and
            // begin with the two bytes checked below.
            QIODevice *pic = c.ResimVer5(17, boy);
            QVERIFY(pic);
            const QByteArray bytes = pic->readAll();
            QCOMPARE(qint64(bytes.size()), boy);
            QVERIFY(bytes.startsWith("\xFF\xD8"));
        });
        // A hostile text is refused as a failed call, and the server stays up.
        QVERIFY_THROWS_EXCEPTION(std::exception, withClient([&](TServerMethods1Client &c) { return c.StokAraVaro(QString(10000, 'A'), session()); }));
        // A new connection after the refused search shows the server still answers, and echoing
        // Turkish letters checks they survive the round trip unchanged.
        QCOMPARE(withClient([&](TServerMethods1Client &c) { return c.EchoString(QStringLiteral("çalışıyor")); }), QStringLiteral("çalışıyor"));
    }

    // Typed in small letters with Turkish ones among them: what the search
    // box holds after the keys finds, through the server, the items whose
    // descriptions are written with those letters, whole words first.
    void typedTurkishWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("firstRowHolds");
        // firstRowHolds is the Turkish upper-case form of typed, where i becomes İ and ö, ğ become
        // Ö, Ğ.
        QTest::newRow("one word") << QStringLiteral("amortisör") << QStringLiteral("AMORTİSÖR");
        QTest::newRow("two words") << QStringLiteral("ön amortisör") << QStringLiteral("ÖN AMORTİSÖR");
        QTest::newRow("soft g") << QStringLiteral("yağ filtresi") << QStringLiteral("YAĞ FİLTRESİ");
    }
    void typedTurkishWord()
    {
        QFETCH(QString, typed);
        QFETCH(QString, firstRowHolds);
        // aramaMetniYaz turns the typed text into the text sent to StokAraVaro; when nothing is
        // found, that text is printed.
        const QString sent = katalog::aramaMetniYaz(typed);
        withClient([&](TServerMethods1Client &c) {
            DataSet *t = c.StokAraVaro(sent, session());
            QVERIFY2(t && t->recordCount() > 0, qPrintable(sent));
            t->first();
            QVERIFY2(t->fieldByName("ADI")->asString().contains(firstRowHolds), qPrintable(t->fieldByName("ADI")->asString()));
        });
    }

    void basketToOrder()
    {
        const int carino = 3;
        // Account 3's basket is emptied first so the basket count and the line numbers below start
        // from a known state.
        withClient([&](TServerMethods1Client &c) { c.SepetHepsiniSil(session(carino)); });
        // For a user who acts for every customer the count is of customers with a basket.
        const int sepetli = withClient([&](TServerMethods1Client &c) { return c.SepetSayisi(session(carino)); });
        // Stocks 21, 22 and 23 go in with the same other arguments, and each SepetEkle must answer
        // 1.
        for (int st : {21, 22, 23})
            QCOMPARE(withClient([&](TServerMethods1Client &c) {
                         return c.SepetEkle(session(carino), carino, st, QStringLiteral("B"), QStringLiteral("X"), 2, 18, 100, 10, 1, 0);
                     }), 1);
        int line = 0;
        withClient([&](TServerMethods1Client &c) {
            // Three lines are now in the basket. The first one's SIRANO is kept as the line to
            // change, and a line just added comes in with SEC 1.
            DataSet *b = c.SepetVer(carino);
            QCOMPARE(b->recordCount(), 3);
            b->first();
            line = int(b->fieldByName("SIRANO")->asInteger());
            QCOMPARE(b->fieldByName("SEC")->asInteger(), 1);
        });
        // SepetGuncelle on that line must answer 1. SepetSecimGuncelle then sets its SEC to 0, so
        // SiparisKaydet below leaves it out.
        QCOMPARE(withClient([&](TServerMethods1Client &c) {
                     return c.SepetGuncelle(session(carino), carino, 0, {}, {}, 4, 18, 100, 10, 1, line);
                 }), 1);
        withClient([&](TServerMethods1Client &c) { c.SepetSecimGuncelle(line, 0); });
        // Account 3 had no basket after the emptying, so now it adds exactly one to the count
        // taken before the lines went in.
        QCOMPARE(withClient([&](TServerMethods1Client &c) { return c.SepetSayisi(session(carino)); }), sepetli + 1);
        withClient([&](TServerMethods1Client &c) {
            DataSet *t = c.TeslimVer();
            QVERIFY(t->recordCount() > 0);
            t = c.KargoVer();
            QVERIFY(t->recordCount() > 0);
        });
        // The message e2e is read back below from the order's footer.
        QVERIFY(withClient([&](TServerMethods1Client &c) { return c.SiparisKaydet(session(carino), carino, 1, 1, QStringLiteral("e2e"), 1, 2); }));
        withClient([&](TServerMethods1Client &c) {
            DataSet *b = c.SepetVer(carino);
            QCOMPARE(b->recordCount(), 1);  // the unselected line stays
            // The newest order is the first row of OncekiSiparisler2. Its detail holds the two
            // lines that stayed selected, and its footer holds the message sent.
            DataSet *o = c.OncekiSiparisler2(carino);
            o->first();
            const int order = int(o->fieldByName("IDNO")->asInteger());
            QCOMPARE(c.SiparisAyrintisi(carino, order)->recordCount(), 2);
            TSiparisDipAyrinti *dip = c.SiparisAytintisiDip(0, order);
            QVERIFY(dip);
            QCOMPARE(dip->SizinMesaj(), QStringLiteral("e2e"));
            QVERIFY(c.BakiyelerVer(carino)->recordCount() >= 2);
            // Removes the line left behind, which must answer 1.
            QCOMPARE(c.SepetSatirSil(session(carino), line, QStringLiteral("B-X")), 1);
        });
    }

    void historyAndRepresentative()
    {
        withClient([&](TServerMethods1Client &c) {
            // Walks the statement of account 1 once and keeps the IDNO of the first row whose
            // TURADI contains Fatura and of the first row whose TURADI is exactly Tahsilat. Either
            // stays 0 if no row matches.
            DataSet *e = c.CariEkstreVer(1);
            QVERIFY(e->recordCount() > 0);
            int invoice = 0, collection = 0;
            for (e->first(); !e->eof(); e->next()) {
                const QString kind = e->fieldByName("TURADI")->asString();
                if (kind.contains("Fatura") && !invoice)
                    invoice = int(e->fieldByName("IDNO")->asInteger());
                if (kind == "Tahsilat" && !collection)
                    collection = int(e->fieldByName("IDNO")->asInteger());
            }
            // The invoice number must open rows, one footer row and, for the collection, one row.
            QVERIFY(c.FaturaGetir(1, invoice)->recordCount() > 0);
            QCOMPARE(c.FaturaAltGetir(invoice)->recordCount(), 1);
            QCOMPARE(c.Tahsilat(collection)->recordCount(), 1);
            // A type 2 session searching RAZ must find exactly one customer.
            QVERIFY(c.CariAra(session(1, 2), QStringLiteral("RAZ"))->recordCount() == 1);
            // TusSonuclariVer gets an empty session; at least one of the three counts read must be
            // above zero.
            TTusSonuclari *counts = c.TusSonuclariVer(std::make_unique<TSonucBilgisi>());
            QVERIFY(counts);
            QVERIFY(counts->Alindi() + counts->Onaylandi() + counts->SevkEdildi() > 0);
            QVERIFY(c.CariSepetVer(session(1, 2), 2)->fieldCount() > 0);
            qint64 size = 0;
            // RaporGetir fills size with the document's length. The bytes read must match it and
            // begin with the PDF header.
            QIODevice *pdf = c.RaporGetir(6, 6, 1, 0, QString(), 45000, 47000, size);
            const QByteArray bytes = pdf->readAll();
            QCOMPARE(qint64(bytes.size()), size);
            QVERIFY(bytes.startsWith("%PDF"));
        });
    }

    void showcaseAndStartup()
    {
        withClient([&](TServerMethods1Client &c) {
            QVERIFY(c.VaroYenilerVer(1)->recordCount() > 0);
            QVERIFY(c.VaroKampanyaliVer(1, 0)->recordCount() > 0);
            QVERIFY(!c.KayanYaziGetir().isEmpty());
            qint64 size = 0;
            QIODevice *gif = c.BannerResimVer(size);
            QVERIFY(gif->readAll().startsWith("GIF89a"));
            double usd = 0, eur = 0;
            c.KurlariAl(usd, eur);
            QVERIFY(usd > 0 && eur > 0);
            // BalonGetir must return five fields, the fifth of a floating type.
            DataSet *balon = c.BalonGetir(session());
            QCOMPARE(balon->fieldCount(), 5);
            QVERIFY(isFloatingType(balon->field(4)->dataType()));
            // The count from AcilisReklamAdet fixes the last index, n - 1. That entry's Resim text
            // must begin with FFD8, and the full list must hold at least n entries.
            const int n = c.AcilisReklamAdet();
            QVERIFY(n > 0);
            TAcilisEkran *e = c.AcilisREklamVer(n - 1);
            QVERIFY(e && e->Resim().startsWith("FFD8"));
            TAcilisEkranlar *all = c.AcilisEkranlarVer();
            QVERIFY(all && all->Count() >= n);
            TMobilCariBilgisi *info = c.MobilCariBilgisiGetir(0, QStringLiteral("E2E-PC"));
            QVERIFY(info && !info->CARIADI().isEmpty());
            // With the dealer's computer and placeholder texts, MailGonserCariNormal must answer
            // 1.
            QCOMPARE(c.MailGonserCariNormal("E2E-PC", "Konu", "F", "A", "A", "I", "S", "T", "F", "V", "N", "Y", "K", "S", "M", "", "Metin"), 1);
            QVERIFY(c.VarodeAra(QStringLiteral("ORİJİNAL"))->recordCount() > 0);
            bool sayi = false;
            // The answer is text, and it must parse as a number.
            c.CariDurumVer(1).toDouble(&sayi);
            QVERIFY(sayi);
            TMobilStoklar *mob = c.MobilStokara(QStringLiteral("FREN"), session(), 0, 10);
            QVERIFY(mob && mob->Count() > 0);
            TMobilSepetler *ms = c.SepetMobilVer(1);
            QVERIFY(ms);
        });
    }

    void manyClientsAtOnce()
    {
        // Sixteen callers, each with its own connection per call as the client
        // works, fill baskets and send orders; every line lands exactly once.
        constexpr int kCallers = 16, kLines = 3;
        // Empties the baskets of accounts 11 to 14 so that, at the end, the basket rows of those
        // accounts are only the lines added here.
        const int base = withClient([&](TServerMethods1Client &c) {
            int n = 0;
            for (int carino = 11; carino <= 14; ++carino) {
                c.SepetHepsiniSil(session(carino));
                (void)carino;
            }
            return n;
        });
        Q_UNUSED(base);
        Database db(m_server.config());
        // Order lines with sepetsirano above zero are counted before the callers start, so the
        // difference afterwards counts only this test's lines.
        const int linesBefore = scalar(db.connection(), "SELECT COUNT(*) FROM siparissatir WHERE sepetsirano > 0").toInt();
        std::atomic<int> failures{0};
        QThreadPool pool;
        // As many threads as callers, so all may run at once and their calls overlap on the
        // server.
        pool.setMaxThreadCount(kCallers);
        QList<QFuture<void>> fs;
        for (int i = 0; i < kCallers; ++i) {
            // i is captured by value because the loop moves on. Caller i works for account 11 + i
            // % 4, so four callers share each account. Each caller adds stock 100 + i three times
            // and then places one order.
            fs << QtConcurrent::run(&pool, [&, i] {
                try {
                    const int carino = 11 + i % 4;
                    // An answer other than 1 counts as a failure. A thrown exception is logged and
                    // counted too, and it never stops the other callers.
                    for (int l = 0; l < kLines; ++l)
                        if (withClient([&](TServerMethods1Client &c) {
                                return c.SepetEkle(session(carino), carino, 100 + i, "B", "X", 1, 18, 10, 0, 1, 0);
                            }) != 1)
                            ++failures;
                    // An order may take lines that other callers of the same account added. Lines
                    // added after the last order of an account stay in its basket.
                    withClient([&](TServerMethods1Client &c) { return c.SiparisKaydet(session(carino), carino, 1, 1, "", 1, 1); });
                } catch (const std::exception &e) {
                    qWarning() << e.what();
                    ++failures;
                }
            });
        }
        for (auto &f : fs)
            f.waitForFinished();
        QCOMPARE(failures.load(), 0);
        QSqlDatabase c = db.connection();
        // Each line must sit in an order or in a basket, never both and never lost. With 16
        // callers of 3 lines, the two counts add up to 48.
        const int inOrders = scalar(c, "SELECT COUNT(*) FROM siparissatir WHERE sepetsirano > 0").toInt() - linesBefore;
        const int inBaskets = scalar(c, "SELECT COUNT(*) FROM sepet WHERE carino BETWEEN 11 AND 14").toInt();
        QCOMPARE(inOrders + inBaskets, kCallers * kLines);
    }
};

QTEST_MAIN(TestE2eServer)
#include "tst_e2e_server.moc"
