// The program's own wiring on a real main window: no hook left unset, and
// every menu item, popup item, button and tab leads somewhere.

#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"
#include "catalogue/katalog.h"
#include "catalogue/stoksekmesi.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "server/connection.h"
#include "shell/anapencere.h"
#include "shell/kanca.h"
#include "shell/mesajkutusu.h"
#include "tests/support/modaldriver.h"

#include <QAction>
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

    // Until their features land, these lead to the plain "not yet" message.
    void henuzHazirOlmayanlar_data()
    {
        QTest::addColumn<QString>("oge");
        QTest::newRow("menu: Mail Gönder") << "M1";
        QTest::newRow("menu: web site") << "websitesi1";
        QTest::newRow("button: Başka Cari Seç") << "musteritus";
        QTest::newRow("stock popup: Sipariş Bakiyeleriniz") << "B1";
        QTest::newRow("stock popup: Siparişleri Göster") << "s3";
        QTest::newRow("opening advertisements") << "reklam";
        QTest::newRow("customer selection at login") << "girisCariSecimi";
    }
    void henuzHazirOlmayanlar()
    {
        QFETCH(QString, oge);
        auto f = kabloluPencere();
        auto *k = f->findChild<katalog::Katalog *>();
        QVERIFY(k);
        if (oge == QLatin1String("musteritus")) {
            f->musteritus->setVisible(true);
            QTest::mouseClick(f->musteritus, Qt::LeftButton);
        } else if (oge == QLatin1String("reklam")) {
            f->_acilisadet = 1;
            f->AcilisGoster();
        } else if (oge == QLatin1String("girisCariSecimi")) {
            // The representative goes on to the main window after the message.
            QVERIFY(f->kancalar.girisCariSecimi(*f, f.get()));
        } else if (oge == QLatin1String("s3")) {
            DataSet *stok = k->stokSekmesi->stok;
            stok->setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}});
            stok->open();
            stok->appendRecord();
            stok->fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(7);
            stok->post();
            k->stokSekmesi->cxGrid1DBTableView1->setFocusedRow(0);
            QVERIFY(k->stokSekmesi->cxGrid1DBTableView1->hasFocusedRecord());
            k->stokSekmesi->popstok->findChild<QAction *>(oge)->trigger();
        } else if (oge == QLatin1String("B1")) {
            k->stokSekmesi->popstok->findChild<QAction *>(oge)->trigger();
        } else {
            f->Genelmenu->findChild<QAction *>(oge)->trigger();
        }
        QVERIFY(!m_mesajlar.isEmpty());
        QCOMPARE(m_mesajlar.first().metin, shell::kHenuzHazirDegil);
        QCOMPARE(m_mesajlar.first().tur, shell::mtInformation);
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

    // Every tab has contents, or says that it has none yet.
    void sekmeler()
    {
        auto f = kabloluPencere();
        const QStringList henuzYok = {QStringLiteral("ssepet"), QStringLiteral("sonceki"),
                                      QStringLiteral("sccariekstre"), QStringLiteral("sTabbakiyeler"),
                                      QStringLiteral("sanalcart")};
        for (int i = 0; i < f->sPageControl1->count(); ++i) {
            QWidget *sayfa = f->sPageControl1->widget(i);
            auto *etiket = sayfa->findChild<QLabel *>(QStringLiteral("henuzHazirDegil"));
            QVERIFY2(!sayfa->findChildren<QWidget *>().isEmpty(), qPrintable(sayfa->objectName()));
            QCOMPARE(etiket != nullptr, henuzYok.contains(sayfa->objectName()));
            if (etiket)
                QCOMPARE(etiket->text(), shell::kHenuzHazirDegil);
        }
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
