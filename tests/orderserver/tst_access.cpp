/*
 * Exercises the order server's per-caller access rules through ServerMethods. Each test builds a
 * Caller from a computer, user and password with the repository's identity service, runs a named
 * method with JSON parameters, and then checks one of two outcomes: that a RequestError came with
 * the database unchanged, or that the answer covers exactly the accounts the stored records allow.
 * initTestCase seeds one SQLite database shared by most slots and stores the row ids they aim at,
 * so it has to run before them. customerScopeFromRecords instead builds one seeded database per
 * engine on demand and checks each answer against SQL written directly over the same tables.
 */
#include "orderserver/database.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "tests/support/dbfixture.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace varo::orderserver;

// Who may act for which account when the caller is known from its
// handshake: refused calls change nothing, the session record sent decides
// only the account, and the password goes only to who proved it.
class TestAccess : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is destroyed last, after the Database below has closed the file it
    // holds.
    QTemporaryDir m_dir;
    // Declared in dependency order: Repository is built on the Database and ServerMethods on the
    // Repository, so reverse destruction removes each before what it uses.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Repository> m_repo;
    std::unique_ptr<ServerMethods> m_methods;
    // Rows of the foreign account (6, a customer of TEMSILCI's) that the calls aim at.
    int m_foreignLine = 0, m_foreignOrder = 0, m_foreignOrderLine = 0, m_foreignLedger = 0;
    // Highest order line of account 1, used where a call must name an order line that belongs to
    // the caller's own account.
    int m_ownOrderLine = 0;

    // A seeded database per engine for the tests that run on both, with a
    // basket on a few accounts of each kind and a representative to whom no
    // customer is assigned.
    struct Engine {
        // Holds each engine's SQLite file, and also the PDF written by the report checks, even
        // when the engine is PostgreSQL.
        QTemporaryDir dir;
        std::unique_ptr<Database> db;
        std::unique_ptr<Repository> repo;
        std::unique_ptr<ServerMethods> methods;
    };
    // Keyed by the PostgreSQL URL, with the empty string meaning SQLite, so each engine is built
    // and seeded at most once across all data rows.
    std::map<QString, std::unique_ptr<Engine>> m_engines;

    // Returns the cached engine for the key, building it on first use. Building migrates, seeds
    // with the same options as the shared database, registers the three computers, adds
    // representative 9 with its own user and computer, and puts one basket line on accounts 1, 5,
    // 6 and 7. Later calls skip all of this, so a row sees whatever earlier rows on the same
    // engine left behind.
    Engine &engine(const QString &postgres)
    {
        // operator[] inserts a null pointer for a new key; the check below turns that into a
        // build.
        auto &e = m_engines[postgres];
        if (e)
            return *e;
        e = std::make_unique<Engine>();
        // The SQLite path is always filled; a non-empty key adds a PostgreSQL URL from
        // ownPostgresDatabase under the name varo_tst_access.
        DbConfig cfg{e->dir.filePath("e.db"), {}};
        if (!postgres.isEmpty())
            cfg.postgresUrl = varo::testsupport::ownPostgresDatabase(postgres, "varo_tst_access");
        e->db = std::make_unique<Database>(cfg);
        e->db->migrate();
        seedDatabase(*e->db, SeedOptions{800, 12, 60});
        e->repo = std::make_unique<Repository>(*e->db);
        e->repo->identity.registerComputer("PC-1", "BAYI");
        e->repo->identity.registerComputer("PC-2", "TEMSILCI");
        e->repo->identity.registerComputer("PC-3", "YONETICI");
        QSqlDatabase c = e->db->connection();
        // Representative 9 is inserted directly. The tests expect no customer to name it, so its
        // scope is the fall-back 1 = 1 in customerScopeFromRecords.
        exec(c, "INSERT INTO satici (saticino, adi, mail, telefon) VALUES (9, 'YENİ TEMSİLCİ', '', '')");
        // The password follows the user-name-plus-123 pattern that customerScopeFromRecords relies
        // on when it builds each caller.
        e->repo->identity.addUser("TEMSILCI9", "TEMSILCI9123", 1, 2);
        // The user's link to representative 9 is written directly on its kullanici row, before its
        // computer is registered.
        exec(c, "UPDATE kullanici SET saticino = 9 WHERE adi = 'TEMSILCI9'");
        e->repo->identity.registerComputer("PC-9", "TEMSILCI9");
        Session s;
        // Accounts 1 and 6 lie inside the dealer's and TEMSILCI's scopes, while 5 and 7 lie
        // outside both, so basket counts and lists have rows on each side of every scope.
        for (int carino : {1, 5, 6, 7}) {
            s.CARINO = carino;
            e->repo->basket.basketAdd(s, {carino, 1, 1, {}, {}, 2, 18, 10, 0});
        }
        e->methods = std::make_unique<ServerMethods>(*e->repo);
        return *e;
    }
    // Returns the first column of every row as text, so values of different SQL types compare as
    // strings; no rows give an empty list.
    static QStringList numbers(QSqlDatabase db, const QString &sql)
    {
        QStringList out;
        QSqlQuery q = exec(db, sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Builds the JSON session record a client sends, with account, customer type and
    // representative taken from the arguments and the other fields fixed. The tests use it to show
    // that these claimed values pick the account meant but never widen what the caller may do.
    static QJsonValue session(int carino, int type = 0, int rep = 0)
    {
        return QJsonObject{{"type", "baglantiu.TSonucBilgisi"},
                           {"fields", QJsonObject{{"FCARINO", carino}, {"FMusteriTipi", type}, {"FSirano", 1}, {"FSaticiNo", rep},
                                                  {"Fcarikod", "120.01.001"}, {"FAKTIF", 1}, {"FVarmi", true}}}};
    }
    // Resolves a handshake into a Caller; the tests read its proven flag to tell a matched
    // password from a failed or empty handshake.
    Caller caller(const QString &computer, const QString &user, const QString &password) const
    {
        return m_repo->identity.caller(computer, user, password);
    }
    Caller bayi() const { return caller("PC-1", "BAYI", "BAYI123"); }
    // First column of the first row as an integer. No row gives 0, and so does a NULL such as MAX
    // over no rows, which initTestCase treats as a missing row.
    int number(const QString &sql) const
    {
        QSqlQuery q = exec(m_db->connection(), sql);
        return q.next() ? q.value(0).toInt() : 0;
    }
    // Everything a refused call could have touched.
    QString state() const
    {
        // Fingerprints sepet, siparis, siparissatir and postakutusu with counts and sums. Any
        // insert, delete, or change to a summed column alters the string compared before and after
        // a call.
        return varo::testsupport::tableState(m_db->connection(), {"SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(sec), 0), COALESCE(SUM(fiyat), 0) FROM sepet",
                                "SELECT COUNT(*) FROM siparis",
                                "SELECT COUNT(*), COALESCE(SUM(miktar), 0), COALESCE(SUM(fiyat), 0), COALESCE(SUM(indirim), 0) FROM siparissatir",
                                "SELECT COUNT(*) FROM postakutusu"});
    }

private slots:
    void initTestCase()
    {
        // The empty second DbConfig member leaves PostgreSQL unset, so the shared database is
        // SQLite.
        m_db = std::make_unique<Database>(DbConfig{m_dir.filePath("a.db"), {}});
        m_db->migrate();
        seedDatabase(*m_db, SeedOptions{800, 12, 60});
        m_repo = std::make_unique<Repository>(*m_db);
        m_repo->identity.registerComputer("PC-1", "BAYI");       // dealer, account 1
        m_repo->identity.registerComputer("PC-2", "TEMSILCI");   // representative 1: customers 3, 6, 9, 12
        m_repo->identity.registerComputer("PC-3", "YONETICI");   // type 2: every customer
        m_methods = std::make_unique<ServerMethods>(*m_repo);
        Session s;
        for (int carino : {1, 6}) {
            s.CARINO = carino;
            // Each add must return 1, confirming that the own account 1 and the foreign account 6
            // both have a basket line.
            QCOMPARE(m_repo->basket.basketAdd(s, {carino, 1, 1, {}, {}, 2, 18, 10, 0}), 1);
        }
        // The highest basket line of account 6 is what the write rows aim at as another account's
        // line.
        m_foreignLine = number("SELECT MAX(sirano) FROM sepet WHERE carino = 6");
        // An order of each to aim at: the seed's orders are spread over the accounts.
        for (int carino : {1, 6})
            if (!number(QStringLiteral("SELECT COUNT(*) FROM siparis WHERE carino = %1").arg(carino))) {
                s.CARINO = carino;
                QVERIFY(m_repo->basket.saveOrder(s, {carino, 1, 1, 1, 1, "test"}));
            }
        m_foreignOrder = number("SELECT MAX(sirano) FROM siparis WHERE carino = 6");
        m_foreignOrderLine = number("SELECT MAX(l.sirano) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = 6");
        m_ownOrderLine = number("SELECT MAX(l.sirano) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = 1");
        m_foreignLedger = number("SELECT MAX(idno) FROM hareket WHERE carino = 6");
        // All ids must be non-zero; a 0 from number() would mean a row the refused-call tests aim
        // at is missing.
        QVERIFY(m_foreignLine && m_foreignOrder && m_foreignOrderLine && m_ownOrderLine && m_foreignLedger);
        // The dealer's handshake must prove, so the foreign rows test scope rather than a failed
        // login.
        QVERIFY(bayi().proven);
    }

    // Every method naming an account, aimed at one the caller may not act
    // for: a dealer naming another dealer's account, a caller whose password
    // is wrong naming the right one, a caller with no credentials.
    void refusedChangesNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        struct Aim { const char *who; int account; };
        for (const Aim &aim : {Aim{"foreign", 6}, Aim{"wrong password", 1}, Aim{"no credentials", 1}}) {
            const int c = aim.account;
            const QJsonValue s = session(c);
            // QtTest runs this after initTestCase, so the stored ids are set. For account 6 they
            // are used as stored; for account 1 the basket line is looked up now and the own order
            // line is taken. Each write therefore targets a row of the named account.
            const int line = c == 6 ? m_foreignLine : number("SELECT MAX(sirano) FROM sepet WHERE carino = 1");
            const int orderLine = c == 6 ? m_foreignOrderLine : m_ownOrderLine;
            // Orders and ledger rows are looked up for the aimed account; a missing one reads as
            // 0.
            const int order = number(QStringLiteral("SELECT MAX(sirano) FROM siparis WHERE carino = %1").arg(c));
            const int ledger = number(QStringLiteral("SELECT MAX(idno) FROM hareket WHERE carino = %1").arg(c));
            const int user = c == 6 ? 2 : 1;  // TEMSILCI's own record stands in for "another user"
            // Row names join the caller kind and the method, for example "foreign: SepetVer", so a
            // failure names both.
            auto row = [&](const char *m, QJsonArray p) {
                QTest::addRow("%s: %s", aim.who, m) << QString::fromLatin1(aim.who) << QString::fromLatin1(m) << p;
            };
            row("StokAra", {"FREN", QString::number(c), 0});
            row("StokAraVaro", {"FREN", s});
            row("SepetVer", {c});
            row("CariEkstreVer", {c});
            row("CariEkstreVer2", {c, 40000, 50000});
            row("OncekiSiparisler", {c});
            row("YenilerVer", {c});
            row("KampanyaliVer", {c, 0});
            row("BakiyelerVer", {c});
            row("SiparisAyrintisi", {c, order});
            row("FaturaGetir", {c, ledger});
            row("FaturaAltGetir", {ledger});
            row("Tahsilat", {ledger});
            row("SiparisAytintisiDip", {c, order});
            row("TumSiparislerVer", {c, 0});
            row("BalonGetir", {s});
            row("BalonGetir2", {c, {}, {}, {}, {}, {}, {}});
            row("CariDurumVer", {c});
            row("SepetMobilVer", {c});
            // RaporGetir takes the account in its fourth position, unlike most methods in this
            // list.
            row("RaporGetir", {6, 0, 0, c, "", 40000, 50000, {}});
            row("MobilCariBilgisiGetir", {c, ""});
            row("SepetSayisi", {s});
            row("CariAra", {s, ""});
            row("CariSepetVer", {s, 0});
            row("RaporAlinanSiparisler", {s, 40000, 50000});
            // Writes.
            row("SepetEkle", {s, c, 2, "", "", 5, 18, 10, 0, 0, 0});
            row("SepetGuncelle", {s, c, 1, "", "", 9, 18, 10, 0, 0, line});
            row("SepetSatirSil", {s, line, ""});
            row("SepetHepsiniSil", {s});
            row("SepetSecimGuncelle", {line, 0});
            row("SiparisKaydet", {s, c, 1, 1, "", 0, 1});
            row("BakiyeDuzenle", {s, 0, 0, orderLine, 0, 0, ""});
            row("BakiyeDegistir", {s, 0, 0, orderLine, 0, 0.5, ""});
            // The record claims type 2, the type allowed to re-price; the call must still be
            // refused.
            row("BakiyeFiyatDegistir", {session(c, 2), 0, 0, orderLine, 0, 0, "", 1, 50});
            row("MobilSiparisKaydet", {user});
        }
    }
    void refusedChangesNothing()
    {
        QFETCH(QString, who);
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        // Picks the row's caller: the proven dealer, the dealer with a wrong password, or an empty
        // handshake. Only the first may be proven, as the next check asserts.
        const Caller c = who == "foreign" ? bayi() : who == "wrong password" ? caller("PC-1", "BAYI", "BAYI124") : caller({}, {}, {});
        QCOMPARE(c.proven, who == "foreign");
        const QString before = state();
        // run must throw, and a normal return fails the row. The message must start with the
        // method name and a colon and contain one of the two refusal phrases, so an unrelated
        // error such as a bad parameter does not pass as a refusal.
        try {
            m_methods->run(method, params, c);
            QFAIL("the call was not refused");
        } catch (const RequestError &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.startsWith(method + ": ") && (text.contains("yetkiniz yok") || text.contains("girişi gerekli")), qPrintable(text));
        }
        // Checked after the throw, so a write made before the refusal shows up as a changed
        // fingerprint.
        QCOMPARE(state(), before);
    }

    // The accounts a user may act for: its own; a representative's
    // customers; every customer for type 2; nothing for an inactive user.
    void permittedAccounts_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("carino");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("dealer, own") << "PC-1" << "BAYI" << "BAYI123" << 1 << true;
        QTest::newRow("dealer, another") << "PC-1" << "BAYI" << "BAYI123" << 3 << false;
        QTest::newRow("representative, own") << "PC-2" << "TEMSILCI" << "TEMSILCI123" << 2 << true;
        QTest::newRow("representative, its customer") << "PC-2" << "TEMSILCI" << "TEMSILCI123" << 6 << true;
        QTest::newRow("representative, another's customer") << "PC-2" << "TEMSILCI" << "TEMSILCI123" << 1 << false;
        QTest::newRow("type 2, any customer") << "PC-3" << "YONETICI" << "YONETICI123" << 7 << true;
        // Account 999 does not exist, so even type 2 is refused.
        QTest::newRow("type 2, no such account") << "PC-3" << "YONETICI" << "YONETICI123" << 999 << false;
        // TEMSILCI on the dealer's computer, and the dealer's name in lower case, are both
        // refused: the handshake must name the user registered on that computer, with matching
        // case.
        QTest::newRow("user of another computer") << "PC-1" << "TEMSILCI" << "TEMSILCI123" << 2 << false;
        QTest::newRow("name in lower case") << "PC-1" << "bayi" << "BAYI123" << 1 << false;
    }
    // Allowed means SepetVer answered without a RequestError; any refusal, whether for scope or
    // for a failed handshake, counts as not allowed.
    void permittedAccounts()
    {
        QFETCH(QString, computer);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, carino);
        QFETCH(bool, allowed);
        const Caller c = caller(computer, user, password);
        bool answered = true;
        try {
            m_methods->run("SepetVer", {carino}, c);
        } catch (const RequestError &) {
            answered = false;
        }
        QCOMPARE(answered, allowed);
    }

    void inactiveUserActsForNone()
    {
        // The flag is restored before the call, so later slots keep an active dealer. The call
        // still throws, so the refusal comes from what the Caller recorded when it was built, not
        // from the user's current flag.
        m_repo->identity.setUserActive("BAYI", false);
        const Caller c = bayi();
        m_repo->identity.setUserActive("BAYI", true);
        QVERIFY_THROWS_EXCEPTION(RequestError, m_methods->run("SepetVer", {1}, c));
    }

    // A representative's basket work for a chosen customer lands on that
    // customer, and the order is its own.
    void representativeActsForCustomer()
    {
        // The line is added through call, which takes no caller, and read back with the
        // representative's caller. SepetVer must then list every basket line of customer 9, the
        // new one included.
        const Caller c = caller("PC-2", "TEMSILCI", "TEMSILCI123");
        const int before = number("SELECT COUNT(*) FROM sepet WHERE carino = 9");
        QCOMPARE(m_methods->call("SepetEkle", {session(9, 1), 9, 3, "", "", 1, 18, 10, 0, 0, 0}).value("result").toInt(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM sepet WHERE carino = 9"), before + 1);
        QCOMPARE(m_methods->run("SepetVer", {9}, c).table->recordCount(), before + 1);
    }

    // The type and prices come from the server's records: a dealer claiming
    // type 2 may not re-price, a dealer claiming another customer code gets
    // its own prices.
    void sessionFieldsFromRecords()
    {
        const Caller c = bayi();
        // The dealer's own order line is refused even though the record claims type 2, so
        // re-pricing follows the type held for the user.
        QVERIFY_THROWS_EXCEPTION(RequestError, m_methods->run("BakiyeFiyatDegistir", {session(1, 2), 0, 0, m_ownOrderLine, 0, 0, "", 1, 50}, c));
        // A copy of the dealer's record with only Fcarikod changed.
        QJsonObject forged = session(1, 0).toObject();
        QJsonObject f = forged.value("fields").toObject();
        f.insert("Fcarikod", "120.RAZ.012");
        forged.insert("fields", f);
        // The callerless answer for the dealer's genuine record is the reference both runs are
        // compared against.
        const QJsonObject own = m_methods->call("StokAraVaro", {"FREN", session(1)});
        const auto forgedAnswer = m_methods->run("StokAraVaro", {"FREN", forged}, c);
        const auto ownAnswer = m_methods->run("StokAraVaro", {"FREN", session(1)}, c);
        QVERIFY(ownAnswer.table->recordCount() > 0);
        // Forged and genuine records must give identical tables, and both must match the
        // reference, so prices follow account 1's stored record rather than the sent code.
        QCOMPARE(ServerMethods::tableToJson(*forgedAnswer.table), ServerMethods::tableToJson(*ownAnswer.table));
        QCOMPARE(ServerMethods::tableToJson(*ownAnswer.table), own.value("result").toObject());
        // Type 2 re-prices a line of any customer.
        QCOMPARE(m_methods->run("BakiyeFiyatDegistir", {session(6, 2), 0, 0, m_foreignOrderLine, 0, 0, "", 11, 5},
                                caller("PC-3", "YONETICI", "YONETICI123")).result.toInt(), 1);
    }

    // The sorted CARINO column of CariAra must be exactly the user's account set: only 1 for the
    // dealer, 3, 6, 9 and 12 for TEMSILCI, and a list of 12 for YONETICI.
    void customerSearchScope()
    {
        auto accounts = [this](const Caller &c, int carino) {
            const auto a = m_methods->run("CariAra", {session(carino), ""}, c);
            QList<int> out;
            for (int r = 0; r < a.table->recordCount(); ++r)
                out << int(a.table->fieldByName("CARINO")->intAt(r));
            std::sort(out.begin(), out.end());
            return out;
        };
        QCOMPARE(accounts(bayi(), 1), QList<int>({1}));
        QCOMPARE(accounts(caller("PC-2", "TEMSILCI", "TEMSILCI123"), 2), QList<int>({3, 6, 9, 12}));
        QCOMPARE(accounts(caller("PC-3", "YONETICI", "YONETICI123"), 3).size(), 12);
    }

    // What a representative, a dealer and a type-2 user see in the lists,
    // counts and reports across accounts, on both engines. The record sent
    // claims type 2 and no representative; only the server's records count:
    // a representative sees his own customers (all of them when none are
    // assigned to him), a dealer its own account, type 2 everybody.
    void customerScopeFromRecords_data()
    {
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        // SQLite rows always run; PostgreSQL rows are added only when VARO_TEST_POSTGRES_URL is
        // set, and that URL becomes the row's engine key.
        QStringList engines{QString()};
        if (!qEnvironmentVariable("VARO_TEST_POSTGRES_URL").isEmpty())
            engines << qEnvironmentVariable("VARO_TEST_POSTGRES_URL");
        // Account 0, type 2, representative 0: a record claiming the widest rights, so any
        // narrower scope in an answer must come from the server's own records.
        const QJsonValue forged = session(0, 2, 0);
        for (const QString &pg : engines)
            for (const char *user : {"BAYI", "TEMSILCI", "TEMSILCI9", "YONETICI"}) {
                auto row = [&](const char *name, const char *m, QJsonArray p) {
                    QTest::addRow("%s, %s: %s", pg.isEmpty() ? "sqlite" : "postgresql", user, name)
                        << pg << QString::fromLatin1(user) << QString::fromLatin1(m) << p;
                };
                row("counts", "TusSonuclariVer", {forged});
                // A dealer's record names its own account but claims type 2.
                row("basket count", "SepetSayisi", {qstrcmp(user, "BAYI") == 0 ? session(1, 2, 0) : forged});
                row("basket list", "CariSepetVer", {forged, 1});
                row("received list", "CariSepetVer", {forged, 2});
                row("shipped list", "CariSepetVer", {forged, 7});
                row("orders report", "RaporAlinanSiparisler", {forged, 40000, 50000});
                row("best sellers", "RaporEnCokSatilanStoklar", {forged, 40000, 50000});
                // The fifth parameter is "." here and a representative's name in the next row. The
                // PDF check requires codes in the text only for ".".
                row("receivables, all named", "RaporGetir", {6, 6, 1, 0, ".", 40000, 50000, {}});
                row("receivables, another representative named", "RaporGetir", {6, 6, 1, 0, "AYŞE KARACA", 40000, 50000, {}});
                row("purchase-sales", "RaporGetir", {7, 7, 1, 0, ".", 40000, 50000, {}});
                // DosyaIndir has no fifth parameter, so the PDF branch below does not require any
                // code to appear.
                row("documents", "DosyaIndir", {{}});
            }
    }
    void customerScopeFromRecords()
    {
        QFETCH(QString, postgres);
        QFETCH(QString, user);
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        // The engine is seeded on first use; rows sharing an engine reuse it.
        Engine &e = engine(postgres);
        QSqlDatabase db = e.db->connection();
        // TEMSILCI9 is the only user mapped to PC-9, and every password is the user name plus 123.
        const QString computer = user == "BAYI" ? "PC-1" : user == "TEMSILCI" ? "PC-2" : user == "YONETICI" ? "PC-3" : "PC-9";
        const Caller c = e.repo->identity.caller(computer, user, user + "123");
        QVERIFY(c.proven);
        // Whom the user may see, as the data says it.
        const QString allowed = user == "BAYI" ? QStringLiteral("c.carino = 1")
                              : user == "TEMSILCI" ? QStringLiteral("c.saticino = 1")
                                                   : QStringLiteral("1 = 1");
        const MethodAnswer a = e.methods->run(method, params, c);
        QStringList got, expected;
        if (method == "TusSonuclariVer") {
            const QJsonObject f = a.result.toObject().value("fields").toObject();
            // The six fields are read in this order and matched with durum 0 to 5, so the field
            // order here must follow the durum numbers.
            for (const char *k : {"FAlindi", "FOnaylandi", "FGoruldu", "FParcaliHazirlandi", "FHazirlandi", "FSevkEdildi"})
                got << QString::number(f.value(QLatin1String(k)).toInt());
            for (int state = 0; state < 6; ++state)
                expected << numbers(db, QStringLiteral("SELECT COUNT(*) FROM siparis o JOIN cari c ON c.carino = o.carino "
                                                       "WHERE o.durum = %1 AND %2").arg(state).arg(allowed));
        } else if (method == "SepetSayisi") {
            // Those who act for customers count the customers with a
            // basket; a dealer its own basket's lines.
            got << QString::number(a.result.toInt());
            // For a dealer the count is its own basket lines, for example 1 after the line added
            // in engine(); for the others it is the visible customers that have any basket line.
            expected = user == "BAYI" ? numbers(db, QStringLiteral("SELECT COUNT(*) FROM sepet WHERE carino = 1"))
                                      : numbers(db, QStringLiteral("SELECT COUNT(*) FROM cari c WHERE %1 AND "
                                                                   "EXISTS (SELECT 1 FROM sepet b WHERE b.carino = c.carino)").arg(allowed));
        } else if (method == "CariSepetVer") {
            for (int r = 0; r < a.table->recordCount(); ++r)
                got << QString::number(a.table->fieldByName("CARINO")->intAt(r));
            // The second parameter picks the list: 1 means customers with a basket line, and any
            // other n means customers with an order in durum n - 2, so 2 and 7 check durum 0 and
            // 5.
            const int n = params.at(1).toInt();
            const QString has = n == 1 ? QStringLiteral("EXISTS (SELECT 1 FROM sepet b WHERE b.carino = c.carino)")
                                       : QStringLiteral("EXISTS (SELECT 1 FROM siparis x WHERE x.carino = c.carino AND x.durum = %1)").arg(n - 2);
            expected = numbers(db, QStringLiteral("SELECT c.carino FROM cari c WHERE %1 AND %2").arg(has, allowed));
        } else if (method == "RaporAlinanSiparisler") {
            for (int r = 0; r < a.table->recordCount(); ++r)
                got << QString::number(a.table->fieldByName("IDNO")->intAt(r));
            // The expected list has no date filter, so the test assumes the 40000 to 50000 range
            // covers every seeded order of visible customers.
            expected = numbers(db, QStringLiteral("SELECT o.sirano FROM siparis o JOIN cari c ON c.carino = o.carino WHERE %1").arg(allowed));
        } else if (method == "RaporEnCokSatilanStoklar") {
            // Each item's quantity is what the visible customers ordered of it.
            for (int r = 0; r < a.table->recordCount(); ++r) {
                const int item = int(a.table->fieldByName("STOKNO")->intAt(r));
                // For example, if visible customers ordered 2 and 3 of item 5, both sides read "5:
                // 5".
                got << QStringLiteral("%1: %2").arg(item).arg(a.table->fieldByName("MIKTAR")->doubleAt(r));
                expected << QStringLiteral("%1: %2").arg(item).arg(numbers(db, QStringLiteral(
                    "SELECT SUM(l.miktar) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno JOIN cari c ON c.carino = o.carino "
                    "WHERE l.stokno = %1 AND %2").arg(item).arg(allowed)).value(0).toDouble());
            }
            QVERIFY(!got.isEmpty());
        } else {
            // A printed report names the accounts it lists by their codes.
            QFile pdf(e.dir.filePath("r.pdf"));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write(QByteArray::fromBase64(a.result.toObject().value("base64").toString().toLatin1()));
            pdf.close();
            QProcess p;
            p.start("pdftotext", {"-layout", pdf.fileName(), "-"});
            QVERIFY(p.waitForFinished(60000));
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QSet<QString> codes;
            // Codes of the form 120.01.nnn or 120.RAZ.nnn are collected once each from the text.
            for (const auto &m : QRegularExpression(QStringLiteral("120\\.(?:01|RAZ)\\.\\d{3}")).globalMatch(text))
                codes.insert(m.captured(0));
            got = codes.values();
            if (params.at(4).toString() == ".")
                QVERIFY2(!got.isEmpty(), qPrintable(text.left(2000)));
            // Only found codes that belong to visible customers are expected, so the lists match
            // only when the PDF shows no code outside the user's scope.
            const QStringList listed = numbers(db, QStringLiteral("SELECT c.carikod FROM cari c WHERE %1").arg(allowed));
            const QSet<QString> visible(listed.begin(), listed.end());
            for (const QString &code : got)
                if (visible.contains(code))
                    expected << code;
        }
        // Sorted because neither the answer's row order nor the SQL's is fixed.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    void passwordOnlyToWhoProvedIt_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("answered");
        QTest::newRow("proved") << "PC-1" << "BAYI" << "BAYI123" << "PC-1" << "BAYI123";
        QTest::newRow("wrong password") << "PC-1" << "BAYI" << "X" << "PC-1" << "";
        // Proven on PC-1 but asking about PC-2: the proof covers only the computer it was made on.
        QTest::newRow("another computer's") << "PC-1" << "BAYI" << "BAYI123" << "PC-2" << "";
        QTest::newRow("nothing sent") << "" << "" << "" << "PC-1" << "";
    }
    void passwordOnlyToWhoProvedIt()
    {
        QFETCH(QString, computer);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, asked);
        QFETCH(QString, answered);
        // BuyukGetir takes a computer name; its FSIFRE must be the stored password in the proved
        // row and empty in every other row.
        const QJsonObject fields = m_methods->run("BuyukGetir", {asked}, caller(computer, user, password)).result.toObject().value("fields").toObject();
        QCOMPARE(fields.value("FSIFRE").toString(), answered);
        // The rest of the account still comes, so the client can tell a
        // registered computer from an unknown one.
        QCOMPARE(fields.value("FVarmi").toBool(), true);
        QVERIFY(!fields.value("FADI").toString().isEmpty());
        // MobilCariBilgisiGetir, with account 0 and the computer name, must follow the same FSIFRE
        // rule.
        const QJsonObject card = m_methods->run("MobilCariBilgisiGetir", {0, asked}, caller(computer, user, password)).result.toObject();
        QCOMPARE(card.value("fields").toObject().value("FSIFRE").toString(), answered);
    }

    // Without a caller (the program's own tools, the --compat server) every
    // account is open, as before.
    void openWithoutCaller()
    {
        // call passes no caller, so PC-1's stored password comes back.
        QCOMPARE(m_methods->call("BuyukGetir", {"PC-1"}).value("result").toObject().value("fields").toObject().value("FSIFRE").toString(),
                 QStringLiteral("BAYI123"));
        // With no caller, a record naming account 6 gets that account's basket line count without
        // refusal.
        QCOMPARE(m_methods->call("SepetSayisi", {session(6)}).value("result").toInt(), number("SELECT COUNT(*) FROM sepet WHERE carino = 6"));
    }
};

// Creates the application object and runs the private slots in declaration order, initTestCase
// first.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
