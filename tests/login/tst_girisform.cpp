/*
 * Drives the login dialog Tgirisform through its child widgets, found by object name, and checks
 * what the user sees and which hooks fire. A fixed IdentitySources is installed once, so the
 * machine id the form derives is predictable. Every form writes its settings to ayar.ini in one
 * temporary folder shared by all slots. Where a test reaches the warning, message, login-check,
 * error or terminate hooks, it swaps them for lambdas that record each call, so no box opens, no
 * server is asked and the process is not ended. Slots that need a clean settings file remove it
 * first; the others start from whatever earlier slots left there.
 */
#include "app/identity/identity.h"
#include "app/login/girisform.h"
#include "shell/arkaplan.h"
#include "shell/ortak.h"
#include "shell/tema.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/erisimadlari.h"
#include <atomic>

using namespace varo::login;

namespace {
// Gives a disk serial with blanks and lower case, and fixed or empty values for the rest.
// upperCaseInput shows the form turning "test disk 01" into the id "TESTDISK01", with blanks
// dropped and letters upper-cased.
class FixedSources : public varo::identity::IdentitySources {
public:
    QString deviceDatabaseDiskSerial() override { return QStringLiteral("test disk 01"); }
    QString driveSerial(int) override { return {}; }
    QList<QByteArray> adapterAddresses() override { return {}; }
    QString computerName() override { return QStringLiteral("PC"); }
    QString userName() override { return QStringLiteral("user"); }
    QString hostIpv4() override { return {}; }
};
} // namespace

class TstGirisForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyFieldEnter_data();
    void emptyFieldEnter();
    void nameEnterMovesToPassword();
    void upperCaseInput();
    void passwordShownAsStars();
    void enterDuringLoginStartsNothing();
    void failedTryReenablesButton();
    void rememberUnticked();
    void shapeAndVazgec();
    void accessibleNames();
    void unwritableSettings_data();
    void unwritableSettings();

private:
    // Kept as a member so the object passed by address to setIdentitySources lives as long as the
    // test object does.
    FixedSources m_sources;
    // QTemporaryDir deletes the folder and the settings file in it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString ini() const { return m_dir.filePath(QStringLiteral("ayar.ini")); }
};

void TstGirisForm::initTestCase()
{
    // Runs once, before any form is built, so every form reads the fixed sources.
    varo::identity::setIdentitySources(&m_sources);
}

// Each row names the edit where Enter is pressed, the two texts put into the edits and the single
// warning expected. A text of blanks only is treated the same as an empty one.
void TstGirisForm::emptyFieldEnter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty name") << "adi" << "" << "X" << "Lütfen kullanıcı adını giriniz !";
    QTest::newRow("blank name") << "adi" << "   " << "X" << "Lütfen kullanıcı adını giriniz !";
    QTest::newRow("empty password") << "sifre" << "ALI" << "" << "Lütfen kullanıcı şifresini giriniz !";
    QTest::newRow("blank password") << "sifre" << "ALI" << "  " << "Lütfen kullanıcı şifresini giriniz !";
}

void TstGirisForm::emptyFieldEnter()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, warning);
    // Starts each row with no settings file, so only the texts set below are in the edits.
    QFile::remove(ini());
    Tgirisform f(nullptr, ini());
    QStringList warnings;
    int calls = 0;
    f.setUyariKutusu([&](QWidget *, const QString &t) { warnings << t; });
    // Counts login checks; the count must stay at zero because the empty field stops the attempt
    // before any check starts.
    f.setGirisKontrol([&](const QString &, const QString &, const QString &, const QString &, LoginAnswer &) { ++calls; return false; });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto *adi = f.findChild<QLineEdit *>(QStringLiteral("adi"));
    auto *sifre = f.findChild<QLineEdit *>(QStringLiteral("sifre"));
    adi->setText(name);
    sifre->setText(password);
    auto *edit = f.findChild<QLineEdit *>(field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(warnings, QStringList{warning});
    // After the warning, focus is back on the offending edit with all of its text selected, ready
    // to be typed over.
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), edit->text());
    QVERIFY(!f.loginRunning());
    QCOMPARE(calls, 0);
}

void TstGirisForm::nameEnterMovesToPassword()
{
    Tgirisform f(nullptr, ini());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto *adi = f.findChild<QLineEdit *>(QStringLiteral("adi"));
    adi->setText(QStringLiteral("ALI"));
    adi->setFocus();
    // With a name filled in, Enter in the name edit moves focus on to the password instead of
    // starting a login.
    QTest::keyClick(adi, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.findChild<QLineEdit *>(QStringLiteral("sifre")));
}

void TstGirisForm::upperCaseInput()
{
    Tgirisform f(nullptr, ini());
    f.show();
    auto *adi = f.findChild<QLineEdit *>(QStringLiteral("adi"));
    adi->clear();
    QTest::keyClicks(adi, QStringLiteral("ali can"));
    QCOMPARE(adi->text(), QStringLiteral("ALI CAN"));
    // The id comes from the disk serial alone: "test disk 01" gives "TESTDISK01".
    QCOMPARE(f.idsi(), QStringLiteral("TESTDISK01"));
}

// The password is upper case too, and shown as stars, also under the
// program's own style sheet.
void TstGirisForm::passwordShownAsStars()
{
    // The program's style sheet is applied so the echo mode is checked under it; the guard clears
    // it on exit so later slots run without it.
    varo::shell::TemaUygula(qApp, QDate(2026, 6, 1));
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Tgirisform f(nullptr, ini());
    f.show();
    auto *sifre = f.findChild<QLineEdit *>(QStringLiteral("sifre"));
    sifre->clear();
    QTest::keyClicks(sifre, QStringLiteral("gizli"));
    QCOMPARE(sifre->text(), QStringLiteral("GIZLI"));
    // The typed "gizli" is stored upper-cased as "GIZLI", and its five letters show as five stars.
    QCOMPARE(sifre->displayText(), QStringLiteral("*****"));
}

void TstGirisForm::enterDuringLoginStartsNothing()
{
    QFile::remove(ini());
    Tgirisform f(nullptr, ini());
    // Atomic because the check runs off the GUI thread. It blocks on the semaphore while this
    // thread goes on pressing keys and polling, which could not happen if both ran on one thread.
    std::atomic<int> calls{0};
    QSemaphore release;
    f.setGirisKontrol([&](const QString &idsi, const QString &disip, const QString &adi, const QString &sifre, LoginAnswer &a) {
        ++calls;
        release.acquire();
        a.Version = 5;
        a.Varmi = true;
        a.ADI = QStringLiteral("ALI");
        a.SIFRE = QStringLiteral("ZZ");
        a.AKTIF = 1;
        // The typed credentials travel with the call: the server tells the
        // password only to a connection that knows it.
        return idsi == QLatin1String("TESTDISK01") && disip == QLatin1String("127.0.0.1") && adi == QLatin1String("ALI")
            && sifre == QLatin1String("ZZ");
    });
    QStringList messages;
    f.setMesajKutusu([&](const QString &t, MessageKind) { messages << t; });
    f.show();
    auto *adi = f.findChild<QLineEdit *>(QStringLiteral("adi"));
    auto *sifre = f.findChild<QLineEdit *>(QStringLiteral("sifre"));
    auto *button = f.findChild<QPushButton *>(QStringLiteral("Button1"));
    adi->setText(QStringLiteral("ALI"));
    sifre->setText(QStringLiteral("ZZ"));
    sifre->setFocus();
    QTest::keyClick(sifre, Qt::Key_Return);
    // Enter in the password edit starts the login: the button is disabled and shows
    // "Bağlanıyor...".
    QVERIFY(f.loginRunning());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Bağlanıyor..."));
    // Waits until the check has been entered; it then stays blocked on the semaphore.
    QTRY_COMPARE(calls.load(), 1);
    // While the check is still blocked, the caption is back to "Giriş!" and the animation shows
    // instead.
    QCOMPARE(button->text(), QStringLiteral("Giriş!"));
    QTRY_VERIFY(f.findChild<QWidget *>(QStringLiteral("RxGIFAnimator1"))->isVisible());
    // A second Enter and a button click during the running login must not start another check.
    QTest::keyClick(sifre, Qt::Key_Return);
    button->click();
    // Three permits, more than one check needs, so any extra check would also run to its end and
    // push calls above one.
    release.release(3);
    QTRY_VERIFY(!f.loginRunning());
    QCOMPARE(calls.load(), 1);
    // The answer matches the typed values, so the login ends accepted, shows no message and hides
    // the animation again.
    QCOMPARE(f.lastOutcome(), LoginOutcome::Accepted);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(messages.isEmpty());
    QVERIFY(!f.findChild<QWidget *>(QStringLiteral("RxGIFAnimator1"))->isVisible());
}

void TstGirisForm::failedTryReenablesButton()
{
    // The settings file is not removed here, so the form starts with whatever earlier slots saved.
    Tgirisform f(nullptr, ini());
    f.setGirisKontrol([](const QString &, const QString &, const QString &, const QString &, LoginAnswer &) { return false; });
    QStringList messages;
    f.setMesajKutusu([&](const QString &t, MessageKind k) { messages << t; QCOMPARE(k, MessageKind::Hata); });
    f.show();
    auto *button = f.findChild<QPushButton *>(QStringLiteral("Button1"));
    // The check returns false, which gives the connection error of kind Hata (asserted inside the
    // hook). The button is then enabled again with its normal caption, and focus is on the name
    // edit.
    button->click();
    QTRY_VERIFY(!f.loginRunning());
    QCOMPARE(messages, QStringList{QStringLiteral("Bağlantı Kurulamadı !")});
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Giriş!"));
    QCOMPARE(QApplication::focusWidget(), f.findChild<QLineEdit *>(QStringLiteral("adi")));
}

void TstGirisForm::rememberUnticked()
{
    QFile::remove(ini());
    {
        Tgirisform f(nullptr, ini());
        f.findChild<QLineEdit *>(QStringLiteral("adi"))->setText(QStringLiteral("ALI"));
        f.findChild<QLineEdit *>(QStringLiteral("sifre"))->setText(QStringLiteral("ZZ"));
        f.findChild<QCheckBox *>(QStringLiteral("benihatirla"))->setChecked(false);
        // Name and password are written even with remember unticked; only hatirla is stored as
        // false.
        f.AyarKaydet();
    }
    const RememberedLogin r = LoginSettings(ini()).read();
    QCOMPARE(r.isim, QStringLiteral("ALI"));
    QCOMPARE(r.sifre, QStringLiteral("ZZ"));
    QVERIFY(!r.hatirla);
    // A form opened on a file with hatirla false leaves both edits empty and the box unticked.
    Tgirisform next(nullptr, ini());
    QVERIFY(next.findChild<QLineEdit *>(QStringLiteral("adi"))->text().isEmpty());
    QVERIFY(next.findChild<QLineEdit *>(QStringLiteral("sifre"))->text().isEmpty());
    QVERIFY(!next.findChild<QCheckBox *>(QStringLiteral("benihatirla"))->isChecked());

    // With hatirla true in the file, the next form fills in the name and ticks the box.
    LoginSettings(ini()).write({QStringLiteral("VELI"), QStringLiteral("Q"), true});
    Tgirisform third(nullptr, ini());
    QCOMPARE(third.findChild<QLineEdit *>(QStringLiteral("adi"))->text(), QStringLiteral("VELI"));
    QVERIFY(third.findChild<QCheckBox *>(QStringLiteral("benihatirla"))->isChecked());
}

void TstGirisForm::shapeAndVazgec()
{
    Tgirisform f(nullptr, ini());
    QCOMPARE(f.size(), QSize(368, 579));
    QVERIFY(!f.mask().isEmpty());
    // The mask cuts the window shape: the top-left corner lies outside it, and x 184, half of the
    // 368 width, lies inside.
    QVERIFY(!f.mask().contains(QPoint(0, 0)));
    QVERIFY(f.mask().contains(QPoint(184, 300)));
    QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!f.parentWidget()); // its own task-bar button

    // Dragging anywhere on the body moves the window.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPoint start = f.pos();
    QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(184, 250));
    // Built by hand so the move event carries the held left button in its buttons. Pressing at
    // (184,250) and moving to (224,280) is an offset of (40,30), and the window must move by
    // exactly that.
    QMouseEvent move(QEvent::MouseMove, QPointF(224, 280), f.mapToGlobal(QPointF(224, 280)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &move);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(224, 280));
    QCOMPARE(f.pos(), start + QPoint(40, 30));
    int code = -1;
    // The terminator hook records the exit code instead of ending the test process. Button2 must
    // ask for code 0, and the hook is cleared afterwards.
    varo::shell::setSonlandirici([&](int c) { code = c; });
    f.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(code, 0);
    varo::shell::setSonlandirici({});
}

QTEST_MAIN(TstGirisForm)
// A settings file that cannot be written is reported with its reason, not
// passed over; a folder standing in its place keeps its own rights.
void TstGirisForm::unwritableSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("folder in its place") << "folder";
}

void TstGirisForm::unwritableSettings()
{
    QFETCH(QString, kind);
    // Its own temporary folder, so the permission changes never touch m_dir.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("varodilva/ayar.ini"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("varodilva"))));
    const QString folder = dir.filePath(QStringLiteral("varodilva"));
    if (kind == QLatin1String("readonly"))
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else
        QVERIFY(QDir().mkpath(path));
    // Skips when the process can still write the folder despite its permissions, since the failure
    // cannot happen then.
    if (kind == QLatin1String("readonly") && QFileInfo(folder).isWritable())
        QSKIP("running with rights that ignore the folder's");
    QStringList boxes;
    // Collects the error text instead of showing a box.
    varo::shell::setGenelHataGosterici([&](const QString &m) { boxes << m; });
    {
        Tgirisform f(nullptr, path);
        f.findChild<QLineEdit *>(QStringLiteral("adi"))->setText(QStringLiteral("ALI"));
        f.findChild<QLineEdit *>(QStringLiteral("sifre"))->setText(QStringLiteral("ZZ"));
        f.AyarKaydet();
    }
    varo::shell::setGenelHataGosterici({});
    // Write rights come back before any check, so QTemporaryDir can remove the folder even if a
    // check below fails and returns early.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Exactly one report, with the fixed prefix and the path in native separators.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(QStringLiteral("Ayar dosyası yazılamadı: ")), qPrintable(boxes[0]));
    QVERIFY(boxes[0].contains(QDir::toNativeSeparators(path)));
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir() && QFileInfo(path).isExecutable());
}

// A screen reader tells the user name field from the password field.
void TstGirisForm::accessibleNames()
{
    Tgirisform f(nullptr, ini());
    // erisimAdlari lists the accessible names in widget order: exactly two, the name edit first,
    // then the password.
    QCOMPARE(varo::testsupport::erisimAdlari(&f), (QStringList{QStringLiteral("Kullanıcı Adı"), QStringLiteral("Şifre")}));
}

#include "tst_girisform.moc"
