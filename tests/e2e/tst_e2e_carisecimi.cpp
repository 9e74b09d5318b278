// "Başka Cari Seç" on the program's own wiring against the real server: the
// selection lists from the server, fetches a report into the documents
// folder, and the chosen customer becomes the one the window acts for.

#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"
#include "grid/gridview.h"
#include "orderserver/database.h"
#include "orderserver/seed.h"
#include "protocol/dataset.h"
#include "salesrep/seccari.h"
#include "salesrep/tarihsec.h"
#include "server/connection.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "tests/support/dbfixture.h"
#include "tests/support/modaldriver.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace varo;
using varo::mainwindow::TForm1;

class TestE2eCariSecimi : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_port;
    QString m_file;

private slots:
    void initTestCase()
    {
        setRetryWaitForTesting(0);
        shell::setMesajSunucu([](const shell::MesajIstegi &) { return int(shell::mrOk); });
        m_file = m_dir.filePath(QStringLiteral("secim.db"));
        {
            orderserver::Database db(orderserver::DbConfig{m_file, {}});
            db.migrate();
            orderserver::seedDatabase(db, orderserver::SeedOptions{300, 24, 120});
        }
        QString error;
        // The server runs open (--compat): these calls are about what the windows read and
        // change; who may act for whom is tested in tst_orderserver_access and tst_e2e_server.
        m_port = testsupport::startServer(m_server, QStringLiteral(VARO_ORDERSERVER_BIN), {"--db", m_file, "--compat"}, &error);
        QVERIFY2(!m_port.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server.processId()), SIGTERM);
            m_server.waitForFinished(20000);
        }
    }

    void baskaCariSec()
    {
        TForm1 f;
        mainwindow::programiKablola(f);
        f.bagc.HostName = QStringLiteral("127.0.0.1");
        f.bagc.Port = m_port;
        f.sbilgi.setADI(QStringLiteral("TEMSILCI"));
        f.sbilgi.setMusteriTipi(1);
        f.sbilgi.setSaticiNo(1);
        f.sbilgi.setSirano(2);
        f.sbilgi.setCARINO(2);
        QStringList hatalar;
        shell::setGenelHataGosterici([&](const QString &m) { hatalar << m; });

        QStringList sepetteBasligi, alinanlar, acilanlar;
        QString secilenAd;
        QTemporaryDir belgeler;
        testsupport::ModalDriver surucu;
        surucu.actions.insert(QStringLiteral("seccari"), [&](QWidget *w) {
            auto *s = static_cast<temsilci::Tseccari *>(w);
            sepetteBasligi << s->sepettus->text();
            s->alinditus->click();
            for (int i = 0; i < s->cxGrid1DBTableView1->rowCount(); ++i)
                alinanlar << s->cxGrid1DBTableView1->value(i, QStringLiteral("CARIKOD")).toString();
            // The summary of the focused customer, into the documents folder.
            s->belgelerKlasoru = belgeler.path();
            s->pdfAc = [&](const QString &d) { acilanlar << d; };
            s->tarihSor = [](temsilci::Ttarihsec &) { return true; };
            s->C1->trigger();
            secilenAd = s->cxGrid1DBTableView1->focusedValue(QStringLiteral("CARIADI")).toString();
            s->secbtn->click();
        });
        f.musteritus->setVisible(true);
        QTest::mouseClick(f.musteritus, Qt::LeftButton);
        shell::setGenelHataGosterici({});
        QCOMPARE(hatalar, QStringList());
        QCOMPARE(surucu.seen, QStringList{QStringLiteral("seccari")});

        // The representative's customers with a basket, and those with a
        // received order, as the database has them.
        orderserver::Database db(orderserver::DbConfig{m_file, {}});
        QSqlQuery q(db.connection());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT b.carino) FROM sepet b JOIN cari c ON c.carino = b.carino WHERE c.saticino = 1")));
        QVERIFY(q.next());
        QCOMPARE(sepetteBasligi, QStringList{q.value(0).toInt() > 0 ? q.value(0).toString() : QString()});
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT c.carikod FROM siparis o JOIN cari c ON c.carino = o.carino "
                                      "WHERE o.durum = 0 AND c.saticino = 1")));
        QStringList beklenen;
        while (q.next())
            beklenen << q.value(0).toString();
        beklenen.sort();
        alinanlar.sort();
        QVERIFY(!beklenen.isEmpty());
        QCOMPARE(alinanlar, beklenen);

        // The first listed customer is chosen; the window now acts for it.
        QCOMPARE(f.sbilgi.CariAdi(), secilenAd);
        QVERIFY(f.sbilgi.CARINO() != 2);
        QCOMPARE(f.cariadilbl->text(), secilenAd);
        QCOMPARE(acilanlar.size(), 1);
        QCOMPARE(acilanlar.first(), belgeler.filePath(QStringLiteral("rapor%1.pdf").arg(6 + f.sbilgi.CARINO())));
        QFile pdf(acilanlar.first());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));
    }
};

QTEST_MAIN(TestE2eCariSecimi)
#include "tst_e2e_carisecimi.moc"
