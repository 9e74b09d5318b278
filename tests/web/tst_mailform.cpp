/*
 * Tests the mail dialog Tmailform against a fake mail server. Kayit is the fake server's record.
 * SahteBaglanti writes into it on each call, and sahteSunucu hands each new connection the same
 * record. init routes every message-box request into m_mesajlar, then opens and shows a fresh
 * form. The tests check four things: blank fields are refused, a send passes on the customer
 * fields, a failed send can be repeated, and the form refuses to close while a send is running.
 */
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "web/mailform.h"
#include "web/webkurallari.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <stdexcept>

using namespace varo;
using namespace varo::web;

namespace {

// What the fake server saw; shared with the connections the form opens.
struct Kayit {
    // False makes the connection factory return nullptr, which is the "no connection" case; atomic
    // because the send reads it from another thread while the test writes it between rounds.
    std::atomic<bool> baglanir{true};
    std::atomic<bool> hataVerir{false};
    // When set, the send waits here until the test lets it go.
    QSemaphore *bekle = nullptr;
    // Guards the two lists below, which the connection appends to from the sending thread.
    QMutex kilit;
    // One "sirano:idsi" entry per customer lookup, e.g. "0:PC-1".
    QStringList istenenKimlikler;
    // The arguments of each send that got through, in order; a send that throws adds nothing.
    QList<MailArgumanlari> gonderilen;
};

class SahteBaglanti : public MailBaglantisi {
public:
    explicit SahteBaglanti(std::shared_ptr<Kayit> k) : m_k(std::move(k)) {}
    // Records who was asked for and answers a fixed customer; gonderir checks these same values in
    // the arguments the form sends.
    MailCarisi MobilCariBilgisiGetir(int sirano, const QString &idsi) override
    {
        QMutexLocker l(&m_k->kilit);
        m_k->istenenKimlikler << QString::number(sirano) + QLatin1Char(':') + idsi;
        MailCarisi c;
        c.CARIADI = QStringLiteral("DEMO OTO");
        c.ADRES1 = QStringLiteral("Sanayi Sitesi 4");
        c.ADRES2 = QStringLiteral("Blok B");
        c.ILCE = QStringLiteral("Nilüfer");
        c.SEHIR = QStringLiteral("Bursa");
        c.TEL1 = QStringLiteral("0224 000 00 00");
        c.FAX1 = QStringLiteral("0224 000 00 01");
        c.VERGIDAIRESI = QStringLiteral("Uludağ");
        c.VERGINO = QStringLiteral("1234567890");
        c.YETKILI = QStringLiteral("Ali Veli");
        c.KULLANICIADI = QStringLiteral("BAYI");
        c.SIFRE = QStringLiteral("BAYI123");
        c.MAIL = QStringLiteral("bayi@example.com");
        return c;
    }
    // Waits on the semaphore before taking the lock, so the blocked send holds nothing the test
    // thread needs; it throws before recording, so a failed send never counts in gonderilen.
    int MailGonserCariNormal(const MailArgumanlari &a) override
    {
        if (m_k->bekle)
            m_k->bekle->acquire();
        if (m_k->hataVerir)
            throw std::runtime_error("sunucu hatası");
        QMutexLocker l(&m_k->kilit);
        m_k->gonderilen << a;
        return 1;
    }

private:
    std::shared_ptr<Kayit> m_k;
};

// Every connection the factory creates shares the one record; the fixed computer id "PC-1" shows
// up in both idsi and the "0:PC-1" lookup.
MailSunucusu sahteSunucu(const std::shared_ptr<Kayit> &k)
{
    MailSunucusu s;
    s.baglan = [k]() -> std::unique_ptr<MailBaglantisi> {
        if (!k->baglanir)
            return nullptr;
        return std::make_unique<SahteBaglanti>(k);
    };
    s.bilgisayarId = [] { return QStringLiteral("PC-1"); };
    return s;
}

} // namespace

class TstMailForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bosAlanlar_data();
    void bosAlanlar();
    void gonderir();
    void hatadaTekrarGonderilebilir_data();
    void hatadaTekrarGonderilebilir();
    void gonderimSirasindaKapanmaz();

private:
    QList<shell::MesajIstegi> m_mesajlar;
    std::shared_ptr<Kayit> m_kayit;
    std::unique_ptr<Tmailform> m_form;
};

// Each test starts from a new record and form. The hook answers mrOk, so code that asks a question
// goes on as if OK were pressed. Waiting for exposure makes clicks and focus checks act on a
// visible window.
void TstMailForm::init()
{
    m_mesajlar.clear();
    shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
        m_mesajlar << m;
        return int(shell::mrOk);
    });
    m_kayit = std::make_shared<Kayit>();
    m_form.reset(Tmailform::Ac(nullptr, sahteSunucu(m_kayit)));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The form is freed while the hook is still set, and only then is the hook removed.
void TstMailForm::cleanup()
{
    m_form.reset();
    shell::setMesajSunucu({});
}

void TstMailForm::bosAlanlar_data()
{
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<QString>("konu");
    QTest::addColumn<QString>("mesaj");
    QTest::addColumn<QString>("odak");
    // Both fields are empty here, yet only the subject is reported: the subject is checked first,
    // and blanks count as empty.
    QTest::newRow("subject of blanks, text empty") << QStringLiteral("   ") << QString() << kBaslikGiriniz
                                                    << QStringLiteral("baslik");
    // Text made only of spaces and line breaks counts as missing, and focus must go to the text
    // field.
    QTest::newRow("empty text") << QStringLiteral("Fatura") << QStringLiteral("  \n ") << kKonuGiriniz
                                << QStringLiteral("konu");
}

// The warning must come at once, during the click, and focus goes to the field at fault (compared
// by object name, or empty if nothing has focus). The short wait lets any send that was started by
// mistake reach the fake server before the test checks that nothing did.
void TstMailForm::bosAlanlar()
{
    QFETCH(QString, baslik);
    QFETCH(QString, konu);
    QFETCH(QString, mesaj);
    QFETCH(QString, odak);
    m_form->baslik->setText(baslik);
    m_form->konu->setPlainText(konu);
    m_form->Button2->click();
    QCOMPARE(m_mesajlar.size(), 1);
    QCOMPARE(m_mesajlar[0].metin, mesaj);
    QCOMPARE(m_mesajlar[0].tur, shell::mtWarning);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), odak);
    QVERIFY(m_form->Button2->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_kayit->gonderilen.isEmpty());
    QVERIFY(m_kayit->istenenKimlikler.isEmpty());
}

void TstMailForm::gonderir()
{
    m_form->baslik->setText(QStringLiteral("Sipariş hakkında"));
    m_form->konu->setPlainText(QStringLiteral("Merhaba, siparişim nerede\nTeşekkürler\n5\" jant"));
    QSignalSpy bitti(m_form.get(), &Tmailform::gonderimBitti);
    m_form->Button2->click();
    // Disabled right after the click shows that the send runs in the background and the click has
    // returned.
    QVERIFY(!m_form->Button2->isEnabled());
    QVERIFY(bitti.wait(5000));
    // The signal's argument is false on success; the failure test expects true.
    QCOMPARE(bitti.at(0).at(0).toBool(), false);
    QCOMPARE(m_mesajlar.size(), 1);
    QCOMPARE(m_mesajlar[0].metin, kMailGonderildi);
    QCOMPARE(m_mesajlar[0].tur, shell::mtInformation);
    QVERIFY(m_form->Button2->isEnabled());

    QCOMPARE(m_kayit->istenenKimlikler, QStringList{QStringLiteral("0:PC-1")});
    QCOMPARE(m_kayit->gonderilen.size(), 1);
    const MailArgumanlari &a = m_kayit->gonderilen[0];
    QCOMPARE(a.idsi, QStringLiteral("PC-1"));
    QCOMPARE(a.baslik, QStringLiteral("Sipariş hakkında"));
    // Lines are joined as comma text: a line with spaces is quoted, a single word stays bare, and
    // an inner quote is doubled.
    QCOMPARE(a.konu, QStringLiteral("\"Merhaba, siparişim nerede\",Teşekkürler,\"5\"\" jant\""));
    QCOMPARE(a.firmaadi, QStringLiteral("DEMO OTO"));
    QCOMPARE(a.telefon, QStringLiteral("0224 000 00 00"));
    QCOMPARE(a.fax, QStringLiteral("0224 000 00 01"));
    QCOMPARE(a.vd, QStringLiteral("Uludağ"));
    QCOMPARE(a.vn, QStringLiteral("1234567890"));
    QCOMPARE(a.mail, QStringLiteral("bayi@example.com"));
    QCOMPARE(a.kargoambar, QString());
    QVERIFY(m_form->isVisible());

    // The form stays for another mail.
    m_form->baslik->setText(QStringLiteral("İkinci"));
    // The text still holds the first message, so only the subject changes for this second send.
    m_form->Button2->click();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(m_kayit->gonderilen.size(), 2);
    QCOMPARE(m_kayit->gonderilen[1].baslik, QStringLiteral("İkinci"));
}

// The two failure paths: the connection throws on send, or no connection is made at all.
void TstMailForm::hatadaTekrarGonderilebilir_data()
{
    QTest::addColumn<bool>("baglanir");
    QTest::newRow("server error") << true;
    QTest::newRow("no connection") << false;
}

// With baglanir true the send throws (hataVerir follows it); with false the factory gives nullptr.
// Either way one error message, a true argument and a usable button are expected, and the retry
// records exactly one mail.
void TstMailForm::hatadaTekrarGonderilebilir()
{
    QFETCH(bool, baglanir);
    m_kayit->baglanir = baglanir;
    m_kayit->hataVerir = baglanir;
    m_form->baslik->setText(QStringLiteral("Konu"));
    m_form->konu->setPlainText(QStringLiteral("Metin"));
    QSignalSpy bitti(m_form.get(), &Tmailform::gonderimBitti);
    m_form->Button2->click();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(bitti.at(0).at(0).toBool(), true);
    QCOMPARE(m_mesajlar.size(), 1);
    QCOMPARE(m_mesajlar[0].metin, kMailHatasi);
    QCOMPARE(m_mesajlar[0].tur, shell::mtError);
    QVERIFY(m_form->Button2->isEnabled());

    m_kayit->baglanir = true;
    m_kayit->hataVerir = false;
    m_form->Button2->click();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(m_mesajlar.last().metin, kMailGonderildi);
    QCOMPARE(m_kayit->gonderilen.size(), 1);
}

// The semaphore holds the send in the middle. The close button, Escape and close() must all leave
// the form open, with no finished signal. Calling Button2Click directly gets past the disabled
// button, and the single recorded mail shows it started nothing.
void TstMailForm::gonderimSirasindaKapanmaz()
{
    QSemaphore bekle;
    m_kayit->bekle = &bekle;
    m_form->baslik->setText(QStringLiteral("Konu"));
    m_form->konu->setPlainText(QStringLiteral("Metin"));
    QSignalSpy bitti(m_form.get(), &Tmailform::gonderimBitti);
    QSignalSpy bitis(m_form.get(), &QDialog::finished);
    m_form->Button2->click();
    QVERIFY(m_form->gonderiyor());

    m_form->Button1->click();
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    m_form->close();
    QVERIFY(m_form->isVisible());
    QCOMPARE(bitis.size(), 0);
    // A second press of "Gönder" starts nothing.
    m_form->Button2Click();

    bekle.release();
    QVERIFY(bitti.wait(5000));
    QCOMPARE(m_kayit->gonderilen.size(), 1);
    // Once the send has finished, the same button closes the form and finished fires once.
    m_form->Button1->click();
    QCOMPARE(bitis.size(), 1);
    // Cleared so the record does not keep a pointer to this local semaphore.
    m_kayit->bekle = nullptr;
}

QTEST_MAIN(TstMailForm)
#include "tst_mailform.moc"
