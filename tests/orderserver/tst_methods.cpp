/*
 * Drives every server method through its JSON call form against a seeded temporary database,
 * together with the HTTP side that exposes it. call takes a method name and a JSON array of
 * arguments and returns an object holding a result, plus out values where the method has them.
 * Each answer is checked against the kind that method gives, and objects and lists are also read
 * back through the client's transfer classes. Further slots check argument validation, accepted
 * legacy input, balance editing, the web routes in-process and over a socket, and catalogue
 * coverage. All slots share one database, so writes from earlier slots stay visible to later ones.
 */
#include "orderserver/database.h"
#include "orderserver/httpserver.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "protocol/catalogue.h"
#include "protocol/transferobjects.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

using namespace varo::orderserver;

// Every server method through the JSON form the web mirror serves.
class TestMethods : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Repository> m_repo;
    // Holds why the last readsBack failed, for the caller's failure message.
    QString m_lastError;

    // The answer read back through the client's own transfer classes, as the
    // program's method client reads it.
    bool readsBack(const QJsonObject &r)
    {
        m_lastError.clear();
        // The type name picks the client class. An answer whose type has no class here counts as a
        // failure, not a pass.
        const QString type = r.value("type").toString();
        // Only parsing is checked: the parsed objects are dropped, and any std::exception thrown
        // by fromJson becomes the failure text.
        try {
            if (type == "baglantiu.TSonucBilgisi") TSonucBilgisi::fromJson(r);
            else if (type == "baglantiu.TSiparisDipAyrinti") TSiparisDipAyrinti::fromJson(r);
            else if (type == "baglantiu.TTusSonuclari") TTusSonuclari::fromJson(r);
            else if (type == "mobilstokunit.TMobilStok") TMobilStok::fromJson(r);
            else if (type == "mobilstokunit.TMobilCariBilgisi") TMobilCariBilgisi::fromJson(r);
            else if (type == "mobilstokunit.TAcilisEkran") TAcilisEkran::fromJson(r);
            else if (type == "mobilstokunit.TMobilStoklar") ::listFromJson<TMobilStok>(r);
            else if (type == "mobilstokunit.TMobilSepetler") ::listFromJson<TMobilSepet>(r);
            else if (type == "mobilstokunit.TAcilisEkranlar" || type == "mobilstokunit.TAcilisEkranlariki")
                ::listFromJson<TAcilisEkran>(r);
            else {
                m_lastError = QStringLiteral("no client class for ") + type;
                return false;
            }
        } catch (const std::exception &e) {
            m_lastError = type + QStringLiteral(": ") + QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }
    std::unique_ptr<ServerMethods> m_methods;

    // Builds a session in the wrapped form, type plus fields with F-prefixed names; carino fills
    // FCARINO and type fills FMusteriTipi.
    static QJsonValue session(int carino = 1, int type = 0)
    {
        return QJsonObject{{"type", "baglantiu.TSonucBilgisi"},
                           {"fields", QJsonObject{{"FCARINO", carino}, {"FMusteriTipi", type}, {"FSirano", 1}, {"Fcarikod", "120.01.001"}}}};
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<Database>(DbConfig{m_dir.filePath("m.db"), {}});
        m_db->migrate();
        // Seeded once for the whole class; later slots add basket lines and orders on top, so
        // checks read counts from what is present.
        seedDatabase(*m_db, SeedOptions{1500, 10, 40});
        m_repo = std::make_unique<Repository>(*m_db);
        // PC-1 is registered so that BuyukGetir, MobilCariBilgisiGetir, SifremiUnuttum and the
        // mail rows have a known computer to find.
        m_repo->identity.registerComputer("PC-1", "BAYI");
        m_methods = std::make_unique<ServerMethods>(*m_repo);
    }

    void everyMethodAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<QString>("kind");  // table, object, list, stream, int, string, bool, none, array
        const QJsonValue s = session();
        // Rows are named after the method, so a failure shows which method broke.
        auto row = [](const char *m, QJsonArray p, const char *kind) { QTest::newRow(m) << QString::fromLatin1(m) << p << QString::fromLatin1(kind); };
        row("DSServerModuleCreate", {QJsonValue()}, "none");
        row("EchoString", {"Merhaba"}, "string");
        row("ReverseString", {"abc"}, "string");
        row("StokAra", {"FREN", "1", 0}, "table");
        row("SepetVer", {1}, "table");
        row("OncekiSiparisler", {1}, "table");
        row("OncekiSiparisler2", {1}, "table");
        row("CariEkstreVer", {1}, "table");
        // The second and third values fill the TARIH1 and TARIH2 arguments.
        row("CariEkstreVer2", {1, 45000, 47000}, "table");
        row("CariEkstreVer2Baslik", {1, 46000}, "table");
        row("YenilerVer", {1}, "table");
        row("VaroYenilerVer", {1}, "table");
        row("YenilerVerMobile", {1}, "table");
        row("KampanyaliVer", {1, 0}, "table");
        row("VaroKampanyaliVer", {1, 0}, "table");
        row("KampanyaliVermMobil", {1, 0}, "table");
        row("DuyuruVer", {}, "table");
        row("DuyuruVer2", {}, "table");
        row("BakiyelerVer", {1}, "table");
        row("BuyukGetir", {"PC-1"}, "object");
        row("ResimVer5", {5, 0}, "stream");
        row("ResimVer6", {5, 0}, "array");
        row("StokAraTesvo", {"FREN", s}, "table");
        row("Dornavel", {"FREN", s}, "table");
        row("StokAraVaro", {"FREN", s}, "table");
        row("TeslimVer", {}, "table");
        row("KargoVer", {}, "table");
        row("KargolarVer", {1}, "table");
        row("SepetEkle", {s, 1, 5, "B5", "X", 2, 18, 100, 10, 1, 0}, "int");
        row("SepetGuncelle", {s, 1, 0, "", "", 2, 18, 100, 10, 1, 999999}, "int");
        row("SepetHepsiniSil", {s}, "int");
        row("CikisGonder", {s}, "none");
        row("SepetSatirSil", {s, 999999, "B-X"}, "int");
        row("SiparisKaydet", {s, 1, 1, 1, "not", 1, 1}, "bool");
        row("Oncekiler", {1}, "table");
        row("SiparisAyrintisi", {1, 1}, "table");
        row("FaturaGetir", {1, 1}, "table");
        row("FaturaAltGetir", {1}, "table");
        row("Tahsilat", {4}, "table");
        row("SiparisAytintisiDip", {0, 1}, "object");
        row("CariAra", {s, ""}, "table");
        row("SepetSayisi", {s}, "int");
        row("TusSonuclariVer", {session(0, 1)}, "object");
        row("CariSepetVer", {s, 2}, "table");
        row("DosyaIndir", {0}, "stream");
        row("BelgeIndir", {1, 0, ""}, "stream");
        row("BelgeIndir2", {1, 0, "", s}, "stream");
        row("KayanYaziGetir", {}, "string");
        row("BannerResimVer", {0}, "stream");
        row("RaporGetir", {7, 7, 1, 1, "", 45000, 47000, 0}, "stream");
        row("KurlariAl", {0, 0}, "int");
        row("BalonGetir", {s}, "table");
        row("TumSiparislerVer", {1, 5}, "table");
        row("SepetSecimGuncelle", {1, 1}, "none");
        row("MobilStokara", {"FREN", s, 0, 10}, "list");
        row("MobilStokNoAra", {5, s}, "object");
        row("SepetMobilVer", {1}, "list");
        row("MailGonserCari", {"PC-1", "B2B Yeni Kullanıcı İstek", "F", "A1", "A2", "I", "S", "T", "F", "VD", "VN", "Y", "K", "S", "M", "KA"}, "int");
        row("MailGonserCariNormal", {"PC-1", "Başlık", "F", "A1", "A2", "I", "S", "T", "F", "VD", "VN", "Y", "K", "S", "M", "", "Konu"}, "int");
        row("MobilCariBilgisiGetir", {0, "PC-1"}, "object");
        row("AcilisReklamAdet", {}, "int");
        row("AcilisREklamVer", {0}, "object");
        row("AcilisEkranlarVer", {}, "list");
        row("AcilisEkranlarVer2", {}, "object");
        row("MobilStokaraGeri", {"FREN", s, 0, 10, QJsonValue()}, "int");
        row("MobilStokaraAdimli", {"FREN", s, 0, 10, 0, 5, false, 0}, "list");
        row("DepartmanlariGetir", {}, "table");
        row("VarodeAra", {"ORİJİNAL"}, "table");
        row("DosyaListesi", {}, "table");
        row("DosyaListesi2", {}, "table");
        row("AcilisEkranlariVerData", {}, "table");
        row("BuyukResimVer", {5, 0}, "string");
        row("HttpResimVer", {5}, "stream");
        row("KucukResimVer", {5}, "string");
        row("SifremiUnuttum", {"PC-1", 0}, "bool");
        row("BalonGetir2", {1, 0, 0, 0, 0, 0, 0}, "int");
        row("MobilSiparisKaydet", {1}, "int");
        row("RaporAlinanSiparisler", {s, 45000, 47000}, "table");
        row("RaporEnCokSatilanStoklar", {s, 45000, 47000}, "table");
        row("ParvenorVer", {}, "stream");
        row("CariDurumVer", {1}, "string");
    }
    void everyMethodAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        QFETCH(QString, kind);
        // call returns the whole answer: result, plus an out object for methods with out values.
        const QJsonObject a = m_methods->call(method, params);
        const QJsonValue r = a.value("result");
        if (kind == "table") {
            // A table answer holds its data one entry per column, so the data array must be as
            // long as the column list.
            QVERIFY(r.toObject().contains("columns"));
            QCOMPARE(r.toObject().value("data").toArray().size(), r.toObject().value("columns").toArray().size());
        } else if (kind == "object") {
            // Object types are written unit-qualified, as in baglantiu.TSonucBilgisi, hence the
            // dot.
            QVERIFY(r.toObject().value("type").toString().contains('.'));
            QVERIFY(r.toObject().contains("fields"));
            QVERIFY2(readsBack(r.toObject()), qPrintable(m_lastError));
        } else if (kind == "list") {
            QVERIFY(r.toObject().value("items").isArray());
            QVERIFY2(readsBack(r.toObject()), qPrintable(m_lastError));
        } else if (kind == "stream") {
            // A stream travels as base64 with its length beside it. The decoded bytes must be
            // non-empty and exactly that long, and so must any size or boy out value.
            const QByteArray bytes = QByteArray::fromBase64(r.toObject().value("base64").toString().toLatin1());
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(qint64(r.toObject().value("size").toDouble()), bytes.size());
            const QJsonObject out = a.value("out").toObject();
            for (const char *k : {"size", "boy"})
                if (out.contains(k))
                    QCOMPARE(qint64(out.value(k).toDouble()), bytes.size());
        } else if (kind == "int") {
            QVERIFY(r.isDouble());
        } else if (kind == "string") {
            QVERIFY(r.isString());
        } else if (kind == "bool") {
            QVERIFY(r.isBool());
        } else if (kind == "array") {
            QVERIFY(r.isArray());
        } else {
            // Methods of kind none must answer a JSON null.
            QVERIFY(r.isNull());
        }
    }

    // SepetMobilVer's lines carry what the client's class reads: dates as the
    // client's day numbers, the VAT-inclusive amount.
    void mobileBasketLines()
    {
        // The session comes from the server's own record for PC-1, written as JSON the way the
        // server writes it, so SepetEkle acts as that registered computer.
        const QJsonObject session = ServerMethods::sessionToJson(m_repo->identity.sessionForComputer("PC-1"));
        m_methods->call("SepetEkle", {session, 1, 5, "B", "S", 2, 18, 100, 10, 1, 0});
        const QJsonObject r = m_methods->call("SepetMobilVer", {1}).value("result").toObject();
        auto list = ::listFromJson<TMobilSepet>(r);
        QVERIFY(list->Count() >= 1);
        // The line just added is taken to be the last one in the list.
        const TMobilSepet *l = (*list)[list->Count() - 1];
        QCOMPARE(l->MIKTAR(), 2.0);
        // The VAT-inclusive amount is net plus tax rounded to cents: net 10.005 and tax 1.8 give
        // round(1180.5) / 100 = 11.81.
        QCOMPARE(l->KDVLITUTAR(), std::round((l->NETTUTAR() + l->VERGITUTARI()) * 100) / 100);
        QVERIFY(l->KDVLITUTAR() > l->NETTUTAR());
        // Days since 1899-12-30: today, as the basket line was written today.
        QCOMPARE(qint64(l->TARIH()), QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    }

    void catalogueHasEveryMethodOnce()
    {
        const QStringList names = ServerMethods::methodNames();
        // There must be 84 names, all distinct. A name outside the list throws RequestError.
        QCOMPARE(names.size(), 84);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 84);
        QVERIFY_THROWS_EXCEPTION(RequestError, m_methods->call("Yok", {}));
        QStringList catalogue;
        for (const varo::MethodInfo &m : varo::methodCatalogue())
            catalogue << m.name;
        // This compares lists, not sets, so the order must match the protocol catalogue as well.
        QCOMPARE(names, catalogue);
    }

    // Values of the wrong kind fail the call with a message naming the
    // argument, instead of being read as 0 or an empty text.
    void wrongKindOfArgument_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<QString>("message");
        auto withFields = [](QJsonObject fields) { return QJsonObject{{"type", "baglantiu.TSonucBilgisi"}, {"fields", fields}}; };
        // Messages are matched with contains, so some rows give only the tail that names the
        // argument and the two kinds.
        QTest::newRow("text for Int32") << "SepetVer" << QJsonArray{"bir"}
                                        << QStringLiteral("SepetVer: \"carino\" parametresi tam sayı olmalı, metin geldi");
        QTest::newRow("boolean for Int32") << "SepetVer" << QJsonArray{true} << QStringLiteral("tam sayı olmalı, mantıksal değer geldi");
        QTest::newRow("null for Int32") << "SepetVer" << QJsonArray{QJsonValue()} << QStringLiteral("tam sayı olmalı, null geldi");
        // 1e20 is a valid JSON number but lies beyond 32 bits, so it gets its own message instead
        // of a wrapped value.
        QTest::newRow("Int32 out of range") << "SepetVer" << QJsonArray{1e20}
                                            << QStringLiteral("\"carino\" parametresi 32 bitlik tam sayı sınırlarının dışında");
        QTest::newRow("object for Double") << "CariEkstreVer2" << QJsonArray{1, QJsonObject{}, 47000}
                                           << QStringLiteral("CariEkstreVer2: \"TARIH1\" parametresi sayı olmalı, nesne geldi");
        QTest::newRow("non-numeric text for Double") << "RaporAlinanSiparisler" << QJsonArray{session(), "dün", 47000}
                                                     << QStringLiteral("\"tarih1\" parametresi sayı olmalı, metin geldi");
        QTest::newRow("array for text") << "EchoString" << QJsonArray{QJsonArray{1}} << QStringLiteral("\"Value\" parametresi metin olmalı, dizi geldi");
        QTest::newRow("missing argument") << "CariEkstreVer2" << QJsonArray{1, 45000}
                                          << QStringLiteral("CariEkstreVer2: \"TARIH2\" parametresi eksik");
        // Session errors name the session parameter first, then the member or field at fault.
        QTest::newRow("text for session") << "SepetSayisi" << QJsonArray{"oturum"}
                                          << QStringLiteral("SepetSayisi: \"bil\" parametresi: Oturum kaydı nesne olmalı, metin geldi");
        QTest::newRow("session fields not an object") << "SepetSayisi" << QJsonArray{QJsonObject{{"fields", 3}}}
                                                      << QStringLiteral("\"fields\" üyesi nesne olmalı, sayı geldi");
        QTest::newRow("session number as text") << "SepetSayisi" << QJsonArray{withFields({{"FCARINO", "1"}})}
                                                << QStringLiteral("\"bil\" parametresi: \"FCARINO\" alanı tam sayı olmalı, metin geldi");
        // 1.5 is a number but not an integer, so an integer field rejects it, reporting the kind
        // as number.
        QTest::newRow("session number with a fraction") << "SepetSayisi" << QJsonArray{withFields({{"FSirano", 1.5}})}
                                                        << QStringLiteral("\"FSirano\" alanı tam sayı olmalı, sayı geldi");
        QTest::newRow("session text as number") << "SepetEkle" << QJsonArray{withFields({{"Fcarikod", 120}}), 1, 5, "B", "X", 1, 18, 10, 0, 1, 0}
                                                << QStringLiteral("\"bilgim\" parametresi: \"Fcarikod\" alanı metin olmalı, sayı geldi");
        // A flat object without fields is read as the session itself, so Varmi is checked here as
        // a field.
        QTest::newRow("session flag as number") << "SepetSayisi" << QJsonArray{QJsonObject{{"Varmi", 1}}}
                                                << QStringLiteral("\"Varmi\" alanı mantıksal değer olmalı, sayı geldi");
    }
    void wrongKindOfArgument()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        QFETCH(QString, message);
        try {
            m_methods->call(method, params);
            // QFAIL ends the test function. Only a RequestError counts as the expected refusal;
            // any other exception escapes and fails the row.
            QFAIL("the call was accepted");
        } catch (const RequestError &e) {
            const QString got = QString::fromUtf8(e.what());
            QVERIFY2(got.contains(message), qPrintable(got));
        }
    }

    // What the method client, the web mirror and scripts send today keeps working.
    void acceptedForms_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<QJsonValue>("result");  // undefined: any answer
        QTest::newRow("number for text (mirror path)") << "EchoString" << QJsonArray{12345} << QJsonValue("12345");
        // Text holding a number is read as that number for Int32 and Double arguments.
        QTest::newRow("numeric text for Int32") << "AcilisREklamVer" << QJsonArray{"0"} << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric text for Double") << "CariEkstreVer2Baslik" << QJsonArray{1, "46000.5"} << QJsonValue(QJsonValue::Undefined);
        // A null session, a flat one whose names lack the F prefix, and one with null fields must
        // all be accepted and give a count of 0.
        QTest::newRow("null session") << "SepetSayisi" << QJsonArray{QJsonValue()} << QJsonValue(0);
        QTest::newRow("flat session without F") << "SepetSayisi" << QJsonArray{QJsonObject{{"CARINO", 999}, {"carikod", "X"}}} << QJsonValue(0);
        QTest::newRow("session with null fields") << "SepetSayisi" << QJsonArray{QJsonObject{{"fields", QJsonObject{{"FCARINO", QJsonValue()}}}}}
                                                  << QJsonValue(0);
        // An empty object is accepted in the last position, where MobilStokaraGeri takes a
        // placeholder.
        QTest::newRow("out and callback placeholders") << "MobilStokaraGeri" << QJsonArray{"FREN", session(), 0, 10, QJsonObject{}}
                                                       << QJsonValue(QJsonValue::Undefined);
        // Values beyond a method's parameters are dropped: EchoString given "a" and "b" answers
        // "a".
        QTest::newRow("extra values ignored") << "EchoString" << QJsonArray{"a", "b"} << QJsonValue("a");
    }
    void acceptedForms()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        QFETCH(QJsonValue, result);
        const QJsonObject a = m_methods->call(method, params);
        // Undefined in the row means any answer passes, as long as the call does not throw.
        if (!result.isUndefined())
            QCOMPARE(a.value("result"), result);
    }

    void answersTheClientReliesOn()
    {
        QCOMPARE(m_methods->call("EchoString", {"çğış"}).value("result").toString(), QStringLiteral("çğış"));
        // The text goes back as the call's own value, written from the request;
        // a number from the web mirror is not one.
        QCOMPARE(m_methods->run("EchoString", {"çğış"}).passedBack, 0);
        // passedBack is 0 for a text argument and -1 when the argument was the number 12345, so a
        // number never goes back as the call's own value.
        QCOMPARE(m_methods->run("EchoString", {12345}).passedBack, -1);
        // Reversal works on characters: "abç" becomes "çba", not a reversal of its UTF-8 bytes.
        QCOMPARE(m_methods->call("ReverseString", {"abç"}).value("result").toString(), QStringLiteral("çba"));
        // An unregistered computer still gets an object, only with FVarmi false.
        const QJsonObject unknown = m_methods->call("BuyukGetir", {"NOPE"}).value("result").toObject().value("fields").toObject();
        QCOMPARE(unknown.value("FVarmi").toBool(), false);
        const QJsonObject known = m_methods->call("BuyukGetir", {"PC-1"}).value("result").toObject().value("fields").toObject();
        QCOMPARE(known.value("FVarmi").toBool(), true);
        QCOMPARE(known.value("FVersion").toInt(), 5);
        QCOMPARE(known.value("FADI").toString(), QStringLiteral("BAYI"));
        // Delivery rows are read by position: id, then name.
        const QJsonObject teslim = m_methods->call("TeslimVer", {}).value("result").toObject();
        QCOMPARE(teslim.value("columns").toArray().at(0).toObject().value("type").toInt(), int(varo::FieldType::Int32));
        // Positions beyond the opening screens still answer an object.
        QVERIFY(m_methods->call("AcilisREklamVer", {99}).value("result").toObject().contains("fields"));
        const QJsonObject add = m_methods->call("SepetEkle", {session(), 1, 5, "B", "X", 1, 18, 10, 0, 1, 0});
        QCOMPARE(add.value("result").toInt(), 1);
        QCOMPARE(m_methods->call("SiparisKaydet", {session(), 1, 1, 1, "", 1, 1}).value("result").toBool(), true);
        // Repeating the same save must return false rather than write a second order.
        QCOMPARE(m_methods->call("SiparisKaydet", {session(), 1, 1, 1, "", 1, 1}).value("result").toBool(), false);
    }

    void balancesChangeAndClose()
    {
        // A fresh open line of its own so the seeded history does not matter.
        m_methods->call("SepetEkle", {session(2), 2, 9, "B9", "X", 4, 18, 50, 0, 1, 0});
        // The order is saved for account 2, so the newest order line, found below with
        // MAX(sirano), is this one.
        QVERIFY(m_methods->call("SiparisKaydet", {session(2), 2, 1, 1, "", 1, 1}).value("result").toBool());
        // Rebuilds the map from openBalances on each call, so each check sees the state left by
        // the method just called.
        auto openLines = [&] {
            auto t = m_repo->balances.openBalances(2);
            QMap<int, std::pair<double, double>> m;  // line -> open quantity, price
            for (t->first(); !t->eof(); t->next())
                m[int(t->fieldByName("STOKHAR_NO")->asInteger())] = {t->fieldByName("KALAN")->asFloat(), t->fieldByName("BIRIMFIYAT")->asFloat()};
            return m;
        };
        const int line = scalar(m_db->connection(), "SELECT MAX(sirano) FROM siparissatir").toInt();
        QCOMPARE(openLines().value(line).first, 4.0);
        // BakiyeDegistir with these arguments takes the line's open quantity from 4 to 1.
        m_methods->call("BakiyeDegistir", {session(2), 9, line, line, 1, 1, "B9"});
        QCOMPARE(openLines().value(line).first, 1.0);
        // Customer type 2 may re-price, and the price becomes 42.5; a type 0 dealer doing the same
        // is refused in badArguments.
        m_methods->call("BakiyeFiyatDegistir", {session(2, 2), 0, line, line, 1, 1, "B9", 42.5, 5});
        QCOMPARE(openLines().value(line).second, 42.5);
        m_methods->call("BakiyeDuzenle", {session(2), 9, line, line, 1, 1, "B9"});
        // After BakiyeDuzenle the line is no longer among the open balances.
        QVERIFY(!openLines().contains(line));
        // Another account cannot touch the line.
        QVERIFY_THROWS_EXCEPTION(RequestError, m_methods->call("BakiyeDegistir", {session(3), 9, line, line, 1, 1, "B9"}));
    }

    void badArguments_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("params");
        // These rows only require that the call throws some std::exception; neither its type nor
        // its message is checked.
        QTest::newRow("negative quantity") << "SepetEkle" << QJsonArray{session(), 1, 5, "B", "X", -1, 18, 10, 0, 1, 0};
        QTest::newRow("unknown account") << "SepetEkle" << QJsonArray{session(777), 777, 5, "B", "X", 1, 18, 10, 0, 1, 0};
        QTest::newRow("absurd price") << "SepetGuncelle" << QJsonArray{session(), 1, 0, "", "", 1, 18, 1e15, 0, 1, 1};
        QTest::newRow("huge integer") << "SepetVer" << QJsonArray{1e20};
        // A 10000-character search text must be refused rather than searched.
        QTest::newRow("long search") << "StokAraVaro" << QJsonArray{QString(10000, 'X'), session()};
        QTest::newRow("unknown report") << "RaporGetir" << QJsonArray{3, 3, 1, 1, "", 0, 0, 0};
        QTest::newRow("re-price by dealer") << "BakiyeFiyatDegistir" << QJsonArray{session(1, 0), 1, 0, 1, 1, 1, "", 10, 0};
    }
    void badArguments()
    {
        QFETCH(QString, method);
        QFETCH(QJsonArray, params);
        // Throwing is required; a call that returns any answer fails the row.
        QVERIFY_THROWS_EXCEPTION(std::exception, m_methods->call(method, params));
    }

    void webSide_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("authorization");
        // local tells handle whether the request came from this machine; rows with false stand for
        // other hosts.
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        QTest::addColumn<QByteArray>("absent");
        // Basic credentials are base64 of user:password; BAYI with BAYI123 is the account the
        // mirror accepts in these rows.
        const QByteArray bayi = "Basic " + QByteArray("BAYI:BAYI123").toBase64();
        const QByteArray get = "GET", post = "POST";
        // The pages are public, also to other hosts.
        QTest::newRow("root") << get << QByteArray("/") << QByteArray() << false << 200 << QByteArray("DVVaroOtomotivSetup.exe") << QByteArray();
        QTest::newRow("card page") << get << QByteArray("/zafirkart.html?carino=12&sube=MERKEZ&firmasi=%C3%96Z%20OTO&bakiye=1.250,00")
                                   << QByteArray() << false << 200 << QByteArray("ÖZ OTO") << QByteArray();
        // Query values are written into the card page escaped, so the script tag shows up as
        // &lt;script&gt; and never raw.
        QTest::newRow("card page escapes") << get << QByteArray("/zafirkart.html?carino=%3Cscript%3Ealert(1)%3C/script%3E&sube=%22%3E")
                                           << QByteArray() << true << 200 << QByteArray("&lt;script&gt;") << QByteArray("<script>");
        QTest::newRow("setup") << get << QByteArray("/program/DVVaroOtomotivSetup.exe") << QByteArray() << false << 200 << QByteArray("MZ") << QByteArray();
        // Encoded slashes and dots must not lead outside the program folder: the answer is 404 and
        // no passwd content appears.
        QTest::newRow("no way out") << get << QByteArray("/program/..%2F..%2Fetc%2Fpasswd") << QByteArray() << true << 404 << QByteArray() << QByteArray("root:");
        QTest::newRow("mirror") << get << QByteArray("/datasnap/rest/TServerMethods1/EchoString/Merhaba") << bayi << true << 200 << QByteArray("Merhaba") << QByteArray();
        QTest::newRow("mirror wrong kind") << get << QByteArray("/datasnap/rest/TServerMethods1/SepetVer/bir") << bayi << true << 400
                                           << QByteArray("parametresi tam sayı olmalı, metin geldi") << QByteArray();
        QTest::newRow("mirror unknown") << get << QByteArray("/datasnap/rest/TServerMethods1/Yok") << bayi << true << 404 << QByteArray("Bilinmeyen") << QByteArray();
        QTest::newRow("unknown page") << get << QByteArray("/yok.html") << QByteArray() << true << 404 << QByteArray() << QByteArray();
        // The mirror acts only for a registered user, writes only for POST,
        // and answers only this machine.
        QTest::newRow("mirror without credentials") << get << QByteArray("/datasnap/rest/TServerMethods1/SepetVer/1") << QByteArray() << true
                                                    << 401 << QByteArray("Kullanıcı adı ve şifre gerekli") << QByteArray("STOKNO");
        QTest::newRow("mirror wrong password") << get << QByteArray("/datasnap/rest/TServerMethods1/SepetVer/1")
                                               << "Basic " + QByteArray("BAYI:BAYI124").toBase64() << true << 401 << QByteArray() << QByteArray("STOKNO");
        QTest::newRow("mirror unknown user") << get << QByteArray("/datasnap/rest/TServerMethods1/EchoString/a")
                                             << "Basic " + QByteArray("KIMSE:KIMSE").toBase64() << true << 401 << QByteArray() << QByteArray();
        QTest::newRow("mirror garbled credentials") << get << QByteArray("/datasnap/rest/TServerMethods1/EchoString/a")
                                                    << QByteArray("Basic ***") << true << 401 << QByteArray() << QByteArray();
        QTest::newRow("write by GET") << get << QByteArray("/datasnap/rest/TServerMethods1/SepetHepsiniSil/1") << bayi << true
                                      << 405 << QByteArray("yalnız POST ile") << QByteArray();
        // BuyukGetir is refused by GET as well, and the refusal must not contain the password
        // BAYI123.
        QTest::newRow("password by GET") << get << QByteArray("/datasnap/rest/TServerMethods1/BuyukGetir/PC-1") << bayi << true
                                         << 405 << QByteArray() << QByteArray("BAYI123");
        QTest::newRow("mirror from another host") << get << QByteArray("/datasnap/rest/TServerMethods1/EchoString/a") << bayi << false
                                                  << 403 << QByteArray("yalnız sunucunun kendi makinesinden") << QByteArray();
        QTest::newRow("read by POST") << post << QByteArray("/datasnap/rest/TServerMethods1/EchoString/Merhaba") << bayi << true
                                      << 200 << QByteArray("Merhaba") << QByteArray();
    }
    void webSide()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, local);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        QFETCH(QByteArray, absent);
        // The setup file is rewritten for every row, so the root and setup rows always find it;
        // mkpath does nothing if the folder already exists.
        QDir(m_dir.path()).mkpath("program");
        QFile f(m_dir.filePath("program/DVVaroOtomotivSetup.exe"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MZ fake setup");
        f.close();
        QThreadPool pool;
        // A fresh HttpServer is built for each row, with its own pool, serving files from the
        // program folder.
        HttpServer http(*m_methods, *m_repo, pool, m_dir.filePath("program"));
        // handle is called directly, without a socket, so each row tests routing and checks in
        // isolation.
        const HttpReply r = http.handle(verb, target, {}, authorization, local);
        QCOMPARE(r.status, status);
        // Every 401 must carry a Basic challenge so clients know to send credentials.
        if (status == 401)
            QVERIFY(r.wwwAuthenticate.startsWith("Basic "));
        if (!contains.isEmpty())
            QVERIFY2(r.body.contains(contains), r.body.constData());
        if (!absent.isEmpty())
            QVERIFY(!r.body.contains(absent));
    }

    // The same routes through a real socket, and what the web side does to
    // callers that never finish, talk too much or stay.
    void webSideOnTheWire()
    {
        QThreadPool pool;
        HttpServer http(*m_methods, *m_repo, pool, m_dir.filePath("program"));
        HttpLimits limits;
        // The deadlines are cut to 1 and 2 seconds so that the timeout checks at the end finish
        // within the test's waits.
        limits.headerDeadlineSeconds = 1;
        limits.idleTimeoutSeconds = 2;
        limits.maxConnections = 8;
        http.setLimits(limits);
        // Port 0 lets the system choose a free port, which http.port() then reports.
        QVERIFY(http.listen(0, QHostAddress::LocalHost));
        auto open = [&] {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, http.port());
            return s;
        };
        // Reads until the header ends or the peer closes, waiting at most 5 s, then 50 ms more for
        // a short body.
        auto answer = [](QTcpSocket &s) {
            QByteArray got;
            // The callers judge what came; a timeout leaves it short.
            (void)QTest::qWaitFor([&] {
                got += s.readAll();
                return got.contains("\r\n\r\n") || s.state() == QAbstractSocket::UnconnectedState;
            }, 5000);
            QTest::qWait(50);
            return got + s.readAll();
        };

        // This connection is kept alive and looked at again at the end, for the idle timeout.
        auto page = open();
        page->write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(answer(*page).startsWith("HTTP/1.1 200"));

        auto mirror = open();
        // Content-Length 13 is the length of ["Merhaba/a"]: 2 brackets, 2 quotes and 9 characters.
        mirror->write("POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: x\r\nAuthorization: Basic "
                      + QByteArray("BAYI:BAYI123").toBase64() + "\r\nContent-Length: 13\r\n\r\n[\"Merhaba/a\"]");
        const QByteArray echoed = answer(*mirror);
        QVERIFY2(echoed.startsWith("HTTP/1.1 200") && echoed.contains("Merhaba/a"), echoed.constData());

        auto anonymous = open();
        anonymous->write("GET /datasnap/rest/TServerMethods1/EchoString/a HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray refused = answer(*anonymous);
        // An anonymous mirror call over the wire must also receive the Basic challenge header.
        QVERIFY2(refused.startsWith("HTTP/1.1 401") && refused.contains("WWW-Authenticate: Basic"), refused.constData());

        auto tooBig = open();
        // A 40000-byte header line must be turned away with 431 instead of being buffered.
        tooBig->write("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(40000, 'a') + "\r\n\r\n");
        QVERIFY(answer(*tooBig).startsWith("HTTP/1.1 431"));

        // A header that keeps coming but never ends is cut at its deadline;
        // a connection kept alive and left alone at the idle timeout.
        auto dribbler = open();
        QVERIFY(dribbler->waitForConnected(2000));
        dribbler->write("GET / HTTP/1.1\r\n");
        QElapsedTimer t;
        t.start();
        // The lambda runs on every poll and adds one more header line each time, so the header
        // keeps growing but never ends.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (dribbler->state() == QAbstractSocket::ConnectedState)
                    dribbler->write("X-A: b\r\n");
                return dribbler->state() == QAbstractSocket::UnconnectedState;
            }(),
            6000);
        // With a 1 s header deadline the cut must come well under 4 s, which shows the server did
        // not wait for the dribbling to stop.
        QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
        // The first connection, left open since its reply, must be closed by the 2 s idle timeout.
        QTRY_COMPARE_WITH_TIMEOUT(page->state(), QAbstractSocket::UnconnectedState, 6000);
        http.close();
    }

    // Every method of the catalogue reaches its handler, and each handler
    // reads only arguments its method has, with their kinds. Last, as it
    // calls the writing methods too.
    void everyHandlerReadsItsOwnArguments()
    {
        for (const varo::MethodInfo &m : varo::methodCatalogue()) {
            QJsonArray params;
            for (const varo::MethodParam &p : m.params) {
                if (p.out || p.kind == "C" || p.kind == "O:*")
                    params.append(QJsonValue());
                else if (p.kind == "S")
                    params.append("1");
                else if (p.kind == "I")
                    params.append(1);
                else if (p.kind == "D")
                    params.append(46000);
                else if (p.kind == "O:TSonucBilgisi")
                    params.append(session());
                else
                    QFAIL(qPrintable(m.name + ": no sample value for kind " + p.kind));
            }
            // Any exception other than the two caught below escapes the loop and fails the test.
            try {
                m_methods->call(m.name, params);
            } catch (const std::logic_error &e) {
                QFAIL(qPrintable(m.name + ": " + QString::fromUtf8(e.what())));
            } catch (const RequestError &e) {
                // Refusing the sample values is fine (report 1 does not
                // exist); not knowing the method is not.
                QVERIFY2(!QString::fromUtf8(e.what()).startsWith("Bilinmeyen metot"), qPrintable(m.name));
            }
        }
    }
};

QTEST_MAIN(TestMethods)
#include "tst_methods.moc"
