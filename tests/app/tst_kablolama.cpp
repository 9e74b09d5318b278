// The program's own wiring on a real main window: no hook left unset, and
// every menu item, popup item, button and tab leads somewhere.

#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"
#include "basket/sepetdeposu.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/katalog.h"
#include "catalogue/stoksekmesi.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "server/connection.h"
#include "shell/anapencere.h"
#include "shell/arkaplan.h"
#include "shell/kanca.h"
#include "shell/mesajkutusu.h"
#include "tests/support/modaldriver.h"
#include "web/webkurallari.h"

#include <QAction>
#include <QDialog>
#include <QDesktopServices>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace varo;
using varo::mainwindow::TForm1;

class TstKablolama : public QObject {
    Q_OBJECT

    QList<shell::MesajIstegi> m_mesajlar;
    int m_cevap = shell::mrOk;
    QList<QUrl> m_acilan;

public slots:
    void siteAcildi(const QUrl &u) { m_acilan << u; }

private:

    std::unique_ptr<TForm1> kabloluPencere()
    {
        auto f = std::make_unique<TForm1>();
        mainwindow::programiKablola(*f);
        // Nothing listens here: the server calls a click may make fail at once.
        f->bagc.HostName = QStringLiteral("127.0.0.1");
        f->bagc.Port = QStringLiteral("1");
        return f;
    }

private slots:
    void initTestCase()
    {
        setRetryWaitForTesting(0);
        shell::setMesajSunucu([this](const shell::MesajIstegi &i) {
            m_mesajlar << i;
            return m_cevap;
        });
    }
    void init()
    {
        m_mesajlar.clear();
        m_cevap = shell::mrOk;
    }

    void kancalarKurulu()
    {
        auto f = kabloluPencere();
        QCOMPARE(shell::kurulmamisKancalar(), QStringList());
        QCOMPARE(shell::kancalariDenetle(), QStringList());
    }

    // "Başka Cari Seç" and a representative's login open the customer
    // selection. Closed without a choice, the login reports it (the process
    // then ends); the button's window follows the session all the same.
    void cariSecimi_data()
    {
        QTest::addColumn<bool>("giriste");
        QTest::newRow("button: Başka Cari Seç") << false;
        QTest::newRow("customer selection at login") << true;
    }
    void cariSecimi()
    {
        QFETCH(bool, giriste);
        auto f = kabloluPencere();
        QStringList hatalar;
        shell::setGenelHataGosterici([&](const QString &m) { hatalar << m; });
        testsupport::ModalDriver surucu;
        surucu.actions.insert(QStringLiteral("seccari"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        if (giriste) {
            QVERIFY(!f->kancalar.girisCariSecimi(*f, f.get()));
        } else {
            f->sPageControl1->setActivePage(f->ssepet);
            f->musteritus->setVisible(true);
            QTest::mouseClick(f->musteritus, Qt::LeftButton);
            QCOMPARE(f->sPageControl1->currentWidget(), f->sstoklistesi);
        }
        shell::setGenelHataGosterici({});
        QCOMPARE(surucu.seen, QStringList{QStringLiteral("seccari")});
        // Nothing listens here: the counts said so instead of staying blank silently.
        QVERIFY(!hatalar.isEmpty());
        QCOMPARE(hatalar.first(), kBaglantiKurulamiyor);
    }

    // The ways into the balances and all-orders windows: the stock list's
    // popup and the previous orders' popup open them, also when the server
    // cannot be reached (its error is shown, the window still opens).
    void gecmisPencereleri_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("oge");
        QTest::addColumn<QString>("pencere");
        QTest::newRow("stock popup: Sipariş Bakiyeleriniz") << "popstok" << "B1" << "Tbakiyesiparisler";
        QTest::newRow("stock popup: Siparişleri Göster") << "popstok" << "s3" << "Ttumsiparisler";
        QTest::newRow("orders popup: Sipariş Bakiyeleriniz") << "poponceki" << "SipariBakiyeleriniz1" << "Tbakiyesiparisler";
        QTest::newRow("orders popup: Tüm Siparişler") << "poponceki" << "T1" << "Ttumsiparisler";
    }
    void gecmisPencereleri()
    {
        QFETCH(QString, menu);
        QFETCH(QString, oge);
        QFETCH(QString, pencere);
        auto f = kabloluPencere();
        QStringList hatalar;
        shell::setGenelHataGosterici([&hatalar](const QString &m) { hatalar << m; });
        auto *k = f->findChild<katalog::Katalog *>();
        QVERIFY(k);
        if (oge == QLatin1String("s3")) {
            DataSet *stok = k->stokSekmesi->stok;
            stok->setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}});
            stok->open();
            stok->appendRecord();
            stok->fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(7);
            stok->post();
            k->stokSekmesi->cxGrid1DBTableView1->setFocusedRow(0);
        }
        auto *m = f->findChild<QMenu *>(menu);
        QVERIFY(m);
        testsupport::ModalDriver surucu;
        surucu.actions.insert(pencere, [](QWidget *w) { w->close(); });
        m->findChild<QAction *>(oge)->trigger();
        QCOMPARE(surucu.seen, QStringList{pencere});
        QVERIFY(!hatalar.isEmpty());
        shell::setGenelHataGosterici({});
    }

    // Built features: the password request opens its form, "Çıkış" asks.
    void calisanMenuOgeleri()
    {
        auto f = kabloluPencere();
        testsupport::ModalDriver surucu;
        surucu.actions.insert(QStringLiteral("kullanicikayit"), [](QWidget *w) { w->close(); });
        f->N4->trigger();
        QCOMPARE(surucu.seen, QStringList{QStringLiteral("kullanicikayit")});

        m_mesajlar.clear(); // the form may have reported that nothing listens
        m_cevap = shell::mrNo;
        f->show();
        f->G1->trigger();
        QCOMPARE(m_mesajlar.size(), 1);
        QCOMPARE(m_mesajlar.first().metin, TForm1::kCikisSorusu);
        QVERIFY(f->isVisible());
    }

    // The basket tab shows the lines the catalogue adds to; showing it asks
    // the server, its popup opens the catalogue's change dialog, and its
    // order panel is in place.
    void sepetSekmesi()
    {
        auto f = kabloluPencere();
        auto *k = f->findChild<katalog::Katalog *>();
        auto *t = f->findChild<sepet::SepetSekmesi *>();
        QVERIFY(k && t);
        QCOMPARE(t->depo, k->sepetDeposu);
        QVERIFY(f->ssepet->isAncestorOf(t->cxGridDBTableView1));
        QVERIFY(f->ssepet->isAncestorOf(t->Button1));
        QVERIFY(f->ssepet->isAncestorOf(t->Button2));
        QStringList popup;
        for (QAction *a : t->PopupMenu1->actions())
            popup << a->text();
        QCOMPARE(popup, (QStringList{"Satır Değiştir", "Satır Sil", "Hepsini Sil"}));

        f->show();
        m_mesajlar.clear();
        f->sPageControl1->setActivePage(f->ssepet);
        // Both loads run on the pool; each failed connection is told on the
        // UI thread, which never waits for them.
        QTRY_COMPARE(m_mesajlar.size(), 2);
        QCOMPARE(m_mesajlar.first().metin, kBaglantiKurulamiyor);
        QCOMPARE(m_mesajlar.last().metin, kBaglantiKurulamiyor);
        QTRY_COMPARE(shell::ortakHavuz()->activeThreadCount(), 0);
        QCoreApplication::processEvents();  // their completions

        DataSet *sepet = k->sepetDeposu->sepet;
        sepet->setFieldDefs({{QStringLiteral("SIRANO"), FieldType::Int32}, {QStringLiteral("STOKNO"), FieldType::Int32},
                             {QStringLiteral("BARKOD"), FieldType::WideString}, {QStringLiteral("STOKADI"), FieldType::WideString},
                             {QStringLiteral("MARKA"), FieldType::WideString}, {QStringLiteral("FINISHKOD"), FieldType::WideString},
                             {QStringLiteral("MODEL"), FieldType::WideString}, {QStringLiteral("KDV"), FieldType::Float},
                             {QStringLiteral("BIRIMFIYAT"), FieldType::Float}, {QStringLiteral("NETBIRIMFIYAT"), FieldType::Float},
                             {QStringLiteral("INDIRIMORANI1"), FieldType::Float}, {QStringLiteral("MIKTAR"), FieldType::Float}});
        sepet->open();
        sepet->appendRecord();
        sepet->fieldByName(QStringLiteral("SIRANO"))->setValue(9);
        sepet->fieldByName(QStringLiteral("MIKTAR"))->setValue(1.0);
        sepet->post();
        t->cxGridDBTableView1->setFocusedRow(0);
        testsupport::ModalDriver surucu;
        surucu.actions.insert(QStringLiteral("Tstokayarinti"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        t->Deitir1->trigger();
        QCOMPARE(surucu.seen, QStringList{QStringLiteral("Tstokayarinti")});
    }

    // Every tab has contents, or says that it has none yet.
    void sekmeler()
    {
        auto f = kabloluPencere();
        // The balances are built afresh on each visit of their tab.
        QStringList hatalar;
        shell::setGenelHataGosterici([&hatalar](const QString &m) { hatalar << m; });
        f->show();
        f->sPageControl1->setActivePage(f->sTabbakiyeler);
        QVERIFY(f->sTabbakiyeler->findChild<QWidget *>(QStringLiteral("Tbakiyesiparisler")));
        shell::setGenelHataGosterici({});
        for (int i = 0; i < f->sPageControl1->count(); ++i) {
            QWidget *sayfa = f->sPageControl1->widget(i);
            auto *etiket = sayfa->findChild<QLabel *>(QStringLiteral("henuzHazirDegil"));
            QVERIFY2(!sayfa->findChildren<QWidget *>().isEmpty(), qPrintable(sayfa->objectName()));
            // Every feature has landed: no tab is left with the "not yet" placeholder.
            QVERIFY2(!etiket, qPrintable(sayfa->objectName()));
        }
    }

    // Mail, the web site, the opening adverts and the card page.
    void webOgeleri()
    {
        auto f = kabloluPencere();
        testsupport::ModalDriver surucu;
        surucu.actions.insert(QStringLiteral("mailform"), [](QWidget *w) { w->close(); });
        surucu.actions.insert(QStringLiteral("acilisreklam"), [](QWidget *w) { w->close(); });
        f->M1->trigger();
        QCOMPARE(surucu.seen, QStringList{QStringLiteral("mailform")});

        // The adverts dialog comes up when the server announced some; its
        // first load fails here and must not touch the dialog once it is gone.
        f->_acilisadet = 1;
        f->AcilisGoster();
        QCOMPARE(surucu.seen.last(), QStringLiteral("acilisreklam"));
        QTest::qWait(200);

        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "siteAcildi");
        auto *araedit = f->findChild<QLineEdit *>(QStringLiteral("araedit"));
        QVERIFY(araedit);
        araedit->setText(QStringLiteral("FREN"));
        f->websitesi1->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(m_acilan, QList<QUrl>{web::sirketSitesi()});
        QCOMPARE(araedit->selectedText(), QStringLiteral("FREN"));

        // No server: the card page tab says so and goes back to the stock list.
        m_mesajlar.clear();
        f->show();
        f->sPageControl1->setActivePage(f->sanalcart);
        QTRY_VERIFY(!m_mesajlar.isEmpty());
        QCOMPARE(m_mesajlar.last().metin, web::kBaglantiHatasi);
        QCOMPARE(f->sPageControl1->activePage(), f->sstoklistesi);
    }

    // The hook type itself: an unset hook is listed and, called, says so.
    void bosKanca()
    {
        shell::Kanca<int(int)> kanca("deneme.kanca");
        QVERIFY(shell::kurulmamisKancalar().contains(QStringLiteral("deneme.kanca")));
        QCOMPARE(kanca(3), 0);
        QCOMPARE(m_mesajlar.size(), 1);
        QCOMPARE(m_mesajlar.first().tur, shell::mtError);
        kanca = [](int x) { return x * 2; };
        QVERIFY(!shell::kurulmamisKancalar().contains(QStringLiteral("deneme.kanca")));
        QCOMPARE(kanca(3), 6);
        {
            const shell::Kanca<int(int)> kopya = kanca;
            QCOMPARE(kopya(4), 8);
        }
        shell::Kanca<int(int)> bos("deneme.bos");
        kanca = bos;
        QVERIFY(shell::kurulmamisKancalar().contains(QStringLiteral("deneme.kanca")));
    }
};

QTEST_MAIN(TstKablolama)
#include "tst_kablolama.moc"
