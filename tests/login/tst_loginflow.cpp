/*
 * Tests evaluateLogin, which turns a server answer plus the typed name and password into a
 * LoginOutcome and calls the LoginHooks in a set order. It also tests LoginSettings, which reads
 * and writes the remembered login in an ini file. Each hook is a lambda that appends a token to a
 * list, so a row's expected hook sequence compares as one comma-joined string. The settings tests
 * write into a temporary folder and also read back the raw file text.
 */
#include "app/login/loginflow.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace varo::login;

// Needed so LoginOutcome can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(varo::login::LoginOutcome)

class TstLoginFlow : public QObject {
    Q_OBJECT
private slots:
    void evaluation_data();
    void evaluation();
    void selectionMissing();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void settingsMissingFile();
};

// Each case records the hooks in the order they ran.
void TstLoginFlow::evaluation_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("varmi");
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<int>("aktif");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("selectionOk");
    QTest::addColumn<LoginOutcome>("outcome");
    QTest::addColumn<QString>("trace");

    // A failed call gives a connection error of kind Hata and runs no other hook.
    QTest::newRow("call failed") << false << 5 << true << "ALI" << "X" << 1 << 0 << true
                                 << LoginOutcome::ConnectionFailed << "fail:Hata:Bağlantı Kurulamadı !";
    QTest::newRow("dealer accepted") << true << 5 << true << "ALI" << "X" << 1 << 0 << true
                                     << LoginOutcome::Accepted << "save,accept";
    // Typed password Y against X: only a warning, and nothing is saved.
    QTest::newRow("wrong password") << true << 5 << true << "ALI" << "Y" << 1 << 0 << true
                                    << LoginOutcome::WrongCredentials
                                    << "fail:Uyarı:Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !";
    // Names are compared exactly, so a trailing blank is not trimmed away.
    QTest::newRow("trailing blank is a difference") << true << 5 << true << "ALI " << "X" << 1 << 0 << true
                                    << LoginOutcome::WrongCredentials
                                    << "fail:Uyarı:Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !";
    // The typed name has a dotted İ while the answer's is set to "Ali" below, so the two never
    // match.
    QTest::newRow("server name in lower case never matches") << true << 5 << true << "ALİ" << "X" << 1 << 0 << true
                                    << LoginOutcome::WrongCredentials
                                    << "fail:Uyarı:Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !";
    // An inactive user still has settings saved, before the warning.
    QTest::newRow("inactive saves then warns") << true << 5 << true << "ALI" << "X" << 0 << 0 << true
                                    << LoginOutcome::Inactive
                                    << "save,fail:Uyarı:Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !";
    // A user unknown to the server leads to the new-user request and then exit, even with empty
    // edits.
    QTest::newRow("unregistered with empty fields") << true << 5 << false << "" << "" << 0 << 0 << true
                                    << LoginOutcome::Unregistered << "request,exit";
    // In these rows version 5 opens no update, while 4 and 6 open the update with that number
    // first and the flow then goes on.
    QTest::newRow("version 4 updates first") << true << 4 << true << "ALI" << "X" << 1 << 0 << true
                                    << LoginOutcome::Accepted << "update:4,save,accept";
    QTest::newRow("version 6 before unregistered") << true << 6 << false << "ALI" << "X" << 1 << 0 << true
                                    << LoginOutcome::Unregistered << "update:6,request,exit";
    // Types 1 and 2 call customer selection after saving. A selection returning false ends in exit
    // instead of accept, while type 3 accepts without asking.
    QTest::newRow("rep type 1 chooses customer") << true << 5 << true << "ALI" << "X" << 1 << 1 << true
                                    << LoginOutcome::Accepted << "save,select,accept";
    QTest::newRow("rep type 2 cancels selection") << true << 5 << true << "ALI" << "X" << 1 << 2 << false
                                    << LoginOutcome::SelectionCancelled << "save,select,exit";
    QTest::newRow("type 3 needs no selection") << true << 5 << true << "ALI" << "X" << 1 << 3 << false
                                    << LoginOutcome::Accepted << "save,accept";
}

void TstLoginFlow::evaluation()
{
    QFETCH(bool, ok);
    QFETCH(int, version);
    QFETCH(bool, varmi);
    QFETCH(QString, adi);
    QFETCH(QString, sifre);
    QFETCH(int, aktif);
    QFETCH(int, tip);
    QFETCH(bool, selectionOk);
    QFETCH(LoginOutcome, outcome);
    QFETCH(QString, trace);

    LoginAnswer a;
    a.Version = version;
    a.Varmi = varmi;
    a.ADI = QStringLiteral("ALI");
    a.SIFRE = QStringLiteral("X");
    a.AKTIF = aktif;
    a.MusteriTipi = tip;
    // Overrides the answer for the one row that needs a different server name.
    if (QTest::currentDataTag() == QLatin1String("server name in lower case never matches"))
        a.ADI = QStringLiteral("Ali");

    QStringList t;
    LoginHooks h;
    h.guncellemeAc = [&](int v) { t << QStringLiteral("update:%1").arg(v); };
    h.yeniKullaniciIstegi = [&] { t << QStringLiteral("request"); };
    h.cariSecimiYap = [&] { t << QStringLiteral("select"); return selectionOk; };
    h.ayarKaydet = [&] { t << QStringLiteral("save"); };
    h.failure = [&](const QString &text, MessageKind k) {
        t << QStringLiteral("fail:%1:%2").arg(k == MessageKind::Hata ? "Hata" : "Uyarı", text);
    };
    h.accept = [&] { t << QStringLiteral("accept"); };
    h.terminate = [&] { t << QStringLiteral("exit"); };

    // Checks both the outcome and the exact hook order.
    QCOMPARE(evaluateLogin(ok, a, adi, sifre, h), outcome);
    QCOMPARE(t.join(QLatin1Char(',')), trace);
}

void TstLoginFlow::settingsRoundTrip_data()
{
    QTest::addColumn<QString>("isim");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("hatirla");
    QTest::addColumn<QString>("line");
    // line is one text the written file must contain: the remember flag as 1 or 0, and an empty
    // name still written as a key.
    QTest::newRow("remembered") << "ŞAHİN" << "ÇÖĞ1" << true << "hatırla=1";
    QTest::newRow("not remembered still writes") << "ALI" << "X" << false << "hatırla=0";
    QTest::newRow("empty values") << "" << "" << true << "isim=";
}

void TstLoginFlow::settingsRoundTrip()
{
    QFETCH(QString, isim);
    QFETCH(QString, sifre);
    QFETCH(bool, hatirla);
    QFETCH(QString, line);
    QTemporaryDir dir;
    // The file lies in a subfolder that does not exist yet, so write must create it.
    LoginSettings s(dir.filePath(QStringLiteral("varodilva/ayar.ini")));
    QVERIFY(!s.exists());
    QVERIFY(s.write({isim, sifre, hatirla}));
    const RememberedLogin r = s.read();
    QCOMPARE(r.isim, isim);
    QCOMPARE(r.sifre, sifre);
    QCOMPARE(r.hatirla, hatirla);
    QFile f(s.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(text.contains(QStringLiteral("[kullanici]")), qPrintable(text));
    // Reads the raw file to see the [kullanici] section and the expected line, not only the parsed
    // values.
    QVERIFY2(text.contains(line), qPrintable(text));
}

void TstLoginFlow::settingsMissingFile()
{
    // A file that cannot exist reads as the defaults: remember ticked and the name empty.
    LoginSettings s(QStringLiteral("/nonexistent/dir/ayar.ini"));
    const RememberedLogin r = s.read();
    QVERIFY(r.hatirla);
    QVERIFY(r.isim.isEmpty());
}

// A representative whose selection was never wired in has chosen nobody:
// the login does not go on as if a customer was picked.
void TstLoginFlow::selectionMissing()
{
    LoginAnswer a;
    a.Version = kProgramVersion;
    a.Varmi = true;
    a.ADI = QStringLiteral("ALI");
    a.SIFRE = QStringLiteral("X");
    a.AKTIF = 1;
    a.MusteriTipi = 1;
    bool accepted = false;
    LoginHooks h;
    h.accept = [&] { accepted = true; };
    // ignoreMessage silences this critical line and also makes the test fail if it is never
    // logged.
    QTest::ignoreMessage(QtCriticalMsg, "Login: no customer selection for a representative");
    // The hooks lack cariSecimiYap, so a type 1 representative ends SelectionCancelled and accept
    // is never called.
    QCOMPARE(evaluateLogin(true, a, QStringLiteral("ALI"), QStringLiteral("X"), h), LoginOutcome::SelectionCancelled);
    QVERIFY(!accepted);
}

QTEST_GUILESS_MAIN(TstLoginFlow)
#include "tst_loginflow.moc"
