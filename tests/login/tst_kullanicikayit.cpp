/*
 * Tests the request form Tkullanicikayit, opened by Yeni for a new-user request or by Ac for a
 * password-change request, against a FakeServer shared through shared_ptr. The fake records each
 * card lookup and each send, and its connects and throws flags switch between a reply, a failed
 * connection and an exception. Messages go to a lambda given at creation instead of a box. Edits
 * and buttons are found by object name, with Button2 sending and Button1 closing. The fixed disk
 * serial makes the computer id AB12CD in every test.
 */
#include "app/identity/identity.h"
#include "app/login/kullanicikayit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/support/erisimadlari.h"

using namespace varo::login;

namespace {
// "ab 12cd" becomes the id "AB12CD", seen in the label, in the lookup arguments and at the head of
// each send.
class FixedSources : public varo::identity::IdentitySources {
public:
    QString deviceDatabaseDiskSerial() override { return QStringLiteral("ab 12cd"); }
    QString driveSerial(int) override { return {}; }
    QList<QByteArray> adapterAddresses() override { return {}; }
    QString computerName() override { return {}; }
    QString userName() override { return {}; }
    QString hostIpv4() override { return {}; }
};

class FakeServer : public IstekSunucusu {
public:
    // Returned only while connects is true; left empty unless a test sets it.
    std::optional<CariBilgisi> cari;
    bool connects = true;
    bool throws = false;
    // One list per successful send: the id, the title, then the fourteen field values in kOrder
    // order.
    QList<QStringList> sent;
    std::optional<CariBilgisi> MobilCariBilgisiGetir(int sirano, const QString &idsi) override
    {
        // Records "sirano:idsi", so a test can check how many lookups were made and with which
        // arguments.
        asked << QStringLiteral("%1:%2").arg(sirano).arg(idsi);
        return connects ? cari : std::nullopt;
    }
    bool MailGonserCari(const QString &idsi, const QString &baslik, const IstekAlanlari &a) override
    {
        // throws is checked before connects, so an exception wins even when connected.
        if (throws)
            throw std::runtime_error("sunucu hatası");
        if (!connects)
            return false;
        sent << QStringList{idsi, baslik, a.firmaadi, a.adres1, a.adres2, a.ilce, a.sehir, a.telefon,
                            a.fax, a.vd, a.vn, a.yetkili, a.kullaniciadi, a.sifre, a.mail, a.kargoambar};
        return true;
    }
    QStringList asked;
};

// Object names of the fourteen edits, in the order the fake records their values; tests fill and
// compare fields in this order.
const char *const kOrder[] = {"firmaadi", "adres1", "adres2", "ilce", "sehir", "telefon", "fax",
                              "vd", "vn", "yetkili", "kullaniciadi", "sifre", "mail", "kargoambar"};
} // namespace

class TstKullaniciKayit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { varo::identity::setIdentitySources(&m_sources); }
    void firstEmptyField_data();
    void firstEmptyField();
    void sendsTextsAsTyped();
    void passwordChangePrefill();
    void failuresShowNoSuccess();
    void accessibleNames();

private:
    FixedSources m_sources;
};

// Each row fills the listed edits with "X", sets the target edit to blanks and expects a warning
// naming it. Required fields are checked in kOrder order, and adres2, fax, vd, vn and kargoambar
// are never required. So with only firmaadi and adres1 filled and adres2 empty, the complaint is
// about ilce.
void TstKullaniciKayit::firstEmptyField_data()
{
    QTest::addColumn<QStringList>("filled"); // edits given a value
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing filled") << QStringList() << "firmaadi" << "Firma Adı boş olamaz !";
    QTest::newRow("only firm name") << QStringList{"firmaadi"} << "adres1" << "Adres boş olamaz !";
    QTest::newRow("optional fields skipped") << QStringList{"firmaadi", "adres1"} << "ilce" << "İlçe Adı boş olamaz !";
    QTest::newRow("city") << QStringList{"firmaadi", "adres1", "ilce"} << "sehir" << "Şehir Adı boş olamaz !";
    QTest::newRow("phone") << QStringList{"firmaadi", "adres1", "ilce", "sehir"} << "telefon" << "Telefon  boş olamaz !";
    QTest::newRow("person") << QStringList{"firmaadi", "adres1", "ilce", "sehir", "telefon"} << "yetkili" << "Yetkili  boş olamaz !";
    QTest::newRow("user") << QStringList{"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili"}
                          << "kullaniciadi" << "Kullanıcı  boş olamaz !";
    QTest::newRow("password") << QStringList{"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili", "kullaniciadi"}
                              << "sifre" << "Şifre  boş olamaz !";
    QTest::newRow("mail") << QStringList{"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili", "kullaniciadi", "sifre"}
                          << "mail" << "Mail  boş olamaz !";
}

void TstKullaniciKayit::firstEmptyField()
{
    QFETCH(QStringList, filled);
    QFETCH(QString, field);
    QFETCH(QString, message);
    auto server = std::make_shared<FakeServer>();
    QStringList messages;
    // The lambda also asserts that every message here is of kind Uyari.
    std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Yeni(nullptr, server, [&](const QString &t, MessageKind k) {
        QCOMPARE(k, MessageKind::Uyari);
        messages << t;
    }));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    for (const QString &name : filled)
        f->findChild<QLineEdit *>(name)->setText(QStringLiteral("X"));
    // A field of blanks only counts as empty.
    f->findChild<QLineEdit *>(field)->setText(QStringLiteral("   "));
    f->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    // One warning, focus on the empty edit, and nothing sent to the server.
    QCOMPARE(messages, QStringList{message});
    QCOMPARE(QApplication::focusWidget(), f->findChild<QLineEdit *>(field));
    QVERIFY(server->sent.isEmpty());
}

void TstKullaniciKayit::sendsTextsAsTyped()
{
    auto server = std::make_shared<FakeServer>();
    QStringList messages;
    std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Yeni(nullptr, server, [&](const QString &t, MessageKind) { messages << t; }));
    QCOMPARE(f->windowTitle(), QStringLiteral("B2B İstek Formu"));
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("lblid"))->text(), QStringLiteral("Bilgisayar ID: AB12CD"));
    QStringList expected{QStringLiteral("AB12CD"), QStringLiteral("B2B Yeni Kullanıcı İstek")};
    // Required fields get a value with two leading blanks and optional ones stay empty; expected
    // mirrors both, after the id and the new-user title.
    for (const char *name : kOrder) {
        const bool optional = QByteArray(name) == "adres2" || QByteArray(name) == "fax" || QByteArray(name) == "vd"
                              || QByteArray(name) == "vn" || QByteArray(name) == "kargoambar";
        const QString v = optional ? QString() : QStringLiteral("  %1 değeri").arg(QLatin1String(name));
        f->findChild<QLineEdit *>(QLatin1String(name))->setText(v);
        expected << v;
    }
    f->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(server->sent.size(), 1);
    // Values arrive exactly as typed, leading blanks and empty optional fields included.
    QCOMPARE(server->sent.first(), expected);
    QCOMPARE(messages, QStringList{QStringLiteral("İsteğiniz Gönderildi!")});
    // The form stays open; another press sends again.
    f->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(server->sent.size(), 2);
    f->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // Button1 closes the form with Rejected.
    QCOMPARE(f->result(), int(QDialog::Rejected));
}

void TstKullaniciKayit::passwordChangePrefill()
{
    auto server = std::make_shared<FakeServer>();
    server->cari = CariBilgisi{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("KADIKÖY"), QStringLiteral("İSTANBUL"),
                               QStringLiteral("T1"), QStringLiteral("F1"), QStringLiteral("VD"), QStringLiteral("123")};
    // Ac receives the user name ALI and the firm name ALI OTO directly.
    std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, server, QStringLiteral("ALI"), QStringLiteral("ALI OTO"),
                                                           [](const QString &, MessageKind) {}));
    QCOMPARE(f->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    // The form opens in teski state and makes one lookup, with sirano 0 and the computer id.
    QCOMPARE(f->durum(), TIstek::teski);
    QCOMPARE(server->asked, QStringList{QStringLiteral("0:AB12CD")});
    const IstekAlanlari a = f->alanlar();
    // Name and firm come from the arguments, the address and tax fields from the card. Contact,
    // password, mail and cargo fields stay empty for the user to fill.
    QCOMPARE(a.kullaniciadi, QStringLiteral("ALI"));
    QCOMPARE(a.firmaadi, QStringLiteral("ALI OTO"));
    QCOMPARE(a.ilce, QStringLiteral("KADIKÖY"));
    QCOMPARE(a.vn, QStringLiteral("123"));
    QVERIFY(a.yetkili.isEmpty() && a.sifre.isEmpty() && a.mail.isEmpty() && a.kargoambar.isEmpty());

    // With no connection the lookup gives nothing: card fields stay empty, but the firm name from
    // the arguments is still filled in.
    server->connects = false;
    std::unique_ptr<Tkullanicikayit> g(Tkullanicikayit::Ac(nullptr, server, QStringLiteral("ALI"), QStringLiteral("ALI OTO"),
                                                           [](const QString &, MessageKind) {}));
    QVERIFY(g->alanlar().adres1.isEmpty());
    QCOMPARE(g->alanlar().firmaadi, QStringLiteral("ALI OTO"));
}

void TstKullaniciKayit::failuresShowNoSuccess()
{
    auto server = std::make_shared<FakeServer>();
    QStringList messages;
    std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, server, QStringLiteral("ALI"), QStringLiteral("ALI OTO"),
                                                           [&](const QString &t, MessageKind) { messages << t; }));
    // Every edit is filled so validation passes and both presses reach the server.
    for (const char *name : kOrder)
        f->findChild<QLineEdit *>(QLatin1String(name))->setText(QStringLiteral("X"));
    // A send returning false shows no message at all.
    server->connects = false;
    f->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    server->connects = true;
    // A throwing send shows the exception text as its only message, and neither press shows the
    // success text.
    server->throws = true;
    f->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(messages, QStringList{QStringLiteral("sunucu hatası")});
    QVERIFY(server->sent.isEmpty());
}

QTEST_MAIN(TstKullaniciKayit)
// Every field of the request form has a name of its own for screen readers.
void TstKullaniciKayit::accessibleNames()
{
    // Created without a message lambda, which the call allows.
    std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Yeni(nullptr, std::make_shared<FakeServer>()));
    const QStringList adlar = varo::testsupport::erisimAdlari(f.get());
    // One name per edit, fourteen in all.
    QCOMPARE(adlar.size(), int(std::size(kOrder)));
    for (const QString &a : adlar)
        QVERIFY2(!a.endsWith(QLatin1String(": no name")), qPrintable(a));
    // All names are different, so no two fields read out the same.
    QCOMPARE(QSet<QString>(adlar.begin(), adlar.end()).size(), adlar.size());
    QVERIFY(adlar.contains(QStringLiteral("İlçe")));
    QVERIFY(adlar.contains(QStringLiteral("Şehir")));
}

#include "tst_kullanicikayit.moc"
