#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "basket/sepetdeposu.h"
#include "basket/sepetsekmesi.h"
#include "basket/sepetsunucusu.h"
#include "basket/siparisonay.h"
#include "catalogue/sepeteekle.h"
#include "grid/gridview.h"
#include "orderserver/database.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "server/cagrihatasi.h"
#include "server/connection.h"
#include "server/servermethods1client.h"
#include "tests/support/serverfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace varo;
using namespace varo::orderserver;

// The basket tab and the server's pricing of basket lines, against the real
// server program on loopback (SQLite, and PostgreSQL when
// VARO_TEST_POSTGRES_URL is set).
class TestE2eSepet : public QObject {
    Q_OBJECT

    // The server runs open (--compat): these calls are about what the windows read and
    // change; who may act for whom is tested in tst_orderserver_access and tst_e2e_server.
    testsupport::EngineServer m_server{{QStringLiteral("e2e_sepet"), SeedOptions{2000, 20, 60}, {"--compat"}, {}}};
    static constexpr int kCari = 1;
    QStringList m_mesajlar;

    std::unique_ptr<TSonucBilgisi> oturum() const
    {
        auto s = std::make_unique<TSonucBilgisi>();
        s->setCARINO(kCari);
        s->setSirano(1);
        s->setMusteriTipi(0);
        s->setADI(QStringLiteral("BAYI"));
        s->setCariAdi(QStringLiteral("DEMO"));
        s->setcarikod(QStringLiteral("120.01.001"));
        return s;
    }
    void bagla(Connection &c) const
    {
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = m_server.port;
    }
    template <class F>
    auto istemciyle(F &&f)
    {
        Connection c;
        bagla(c);
        c.Open();
        TServerMethods1Client client(c);
        return f(client);
    }

    // Puts the first row of `satirlar` that matches into the basket the way
    // the add-to-basket dialog does it from the stock list, and returns the
    // net price the list showed.
    double listedenEkle(TServerMethods1Client &c, DataSet &satirlar, int k)
    {
        for (satirlar.first(); !satirlar.eof(); satirlar.next())
            if (satirlar.fieldByName(QStringLiteral("K"))->asInteger() == k)
                break;
        if (satirlar.eof())
            return -1;
        katalog::Oturum o;
        o.carino = kCari;
        o.sirano = 1;
        const katalog::SepeteEkleGorunum g = katalog::stoktanDoldur(satirlar, o);
        const auto a = katalog::SepetSatiriEkleArgumanlari(satirlar, o, 1, g.fiyat.birimfiyat, g.fiyat.indoran);
        c.SepetEkle(oturum(), a.carino, a.stokno, a.barkod, a.stokadi, a.miktar, a.kdv, a.fiyat, a.indirim, a.verenid, a.k);
        return satirlar.fieldByName(QStringLiteral("NETFIYAT"))->asFloat();
    }

private slots:
    void initTestCase_data() { testsupport::addEngineRows(); }

    void init()
    {
        m_mesajlar.clear();
        shell::setMesajSunucu([this](const shell::MesajIstegi &m) {
            m_mesajlar << m.metin;
            return int(m.tur == shell::mtConfirmation ? shell::mrYes : shell::mrOk);
        });
        QFETCH_GLOBAL(QString, postgres);
        QString error;
        QVERIFY2(m_server.ensure(postgres, &error), qPrintable(error));
        // Each case starts from an empty basket, also when the engine rows
        // take turns on a database kept from an earlier case.
        istemciyle([](TServerMethods1Client &c) {
            auto s = std::make_unique<TSonucBilgisi>();
            s->setCARINO(kCari);
            c.SepetHepsiniSil(std::move(s));
        });
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }

    // A campaign item put in from the stock list (discount 0, campaign mark
    // 1) is stored at the campaign price; a later quantity change sent as
    // the change dialog sends it keeps that price.
    void kampanyaFiyati()
    {
        istemciyle([&](TServerMethods1Client &c) {
            DataSet liste;
            liste.copyFrom(*c.VaroKampanyaliVer(kCari, 0));
            QVERIFY(liste.recordCount() > 0);
            const double kampanyaNet = listedenEkle(c, liste, 1);
            QVERIFY(kampanyaNet > 0);
            DataSet sepet;
            sepet.copyFrom(*c.SepetVer(kCari));
            QCOMPARE(sepet.recordCount(), 1);
            sepet.first();
            QCOMPARE(sepet.fieldByName(QStringLiteral("NETBIRIMFIYAT"))->asFloat(), kampanyaNet);
            QVERIFY(sepet.fieldByName(QStringLiteral("INDIRIMTUTAR"))->asFloat() > 0);

            // The change dialog sends the list price and the stored discount back.
            katalog::Oturum o;
            o.carino = kCari;
            const katalog::SepeteEkleGorunum g = katalog::sepettenDoldur(sepet, o);
            const int sira = int(sepet.fieldByName(QStringLiteral("SIRANO"))->asInteger());
            const auto a = katalog::SepetSatiriGuncelleArgumanlari(sepet, o, sira, 3, g.fiyat.birimfiyat, g.fiyat.indoran);
            QCOMPARE(c.SepetGuncelle(oturum(), a.carino, a.stokno, a.barkod, a.stokadi, a.miktar, a.kdv, a.fiyat, a.indirim,
                                     a.verenid, a.sepetsirano),
                     1);
            sepet.copyFrom(*c.SepetVer(kCari));
            sepet.first();
            QCOMPARE(sepet.fieldByName(QStringLiteral("MIKTAR"))->asFloat(), 3.0);
            QCOMPARE(sepet.fieldByName(QStringLiteral("NETBIRIMFIYAT"))->asFloat(), kampanyaNet);
        });
    }

    // A refused change carries the server's reason, which is what the user
    // is shown; a lost connection is not mistaken for one.
    void redNedeni()
    {
        istemciyle([&](TServerMethods1Client &c) {
            DataSet liste;
            liste.copyFrom(*c.StokAraVaro(QStringLiteral("FREN"), oturum()));
            QVERIFY(listedenEkle(c, liste, 0) > 0);
            DataSet sepet;
            sepet.copyFrom(*c.SepetVer(kCari));
            sepet.first();
            const int sira = int(sepet.fieldByName(QStringLiteral("SIRANO"))->asInteger());
            try {
                c.SepetGuncelle(oturum(), kCari, 0, QString(), QString(), 1, 18, 100, 150, 1, sira);
                QFAIL("a discount over 100 was taken");
            } catch (...) {
                QVERIFY(sunucuReddetti(std::current_exception()));
                QCOMPARE(cagriHatasiMetni(std::current_exception()), QStringLiteral("İndirim oranı geçersiz"));
            }
        });
        Connection kapali;
        kapali.HostName = QStringLiteral("127.0.0.1");
        kapali.Port = QStringLiteral("1");
        kapali.connectTimeoutMs = 500;
        try {
            kapali.Open();
            TServerMethods1Client client(kapali);
            client.SepetVer(kCari);
            QFAIL("no server on port 1");
        } catch (...) {
            QVERIFY(!sunucuReddetti(std::current_exception()));
            QCOMPARE(cagriHatasiMetni(std::current_exception()), kBaglantiKurulamiyor);
        }
    }

    // The tab against the server: a campaign and an ordinary line, one
    // unticked; delivery, cargo type and carrier chosen, a message typed,
    // "Gönder" confirmed. The order takes the ticked line, the basket keeps
    // the other, the message is cleared and the order is on the server. An
    // order the server refuses leaves basket and message as they were.
    void siparisGonder()
    {
        double kampanyaNet = 0;
        istemciyle([&](TServerMethods1Client &c) {
            DataSet kamp;
            kamp.copyFrom(*c.VaroKampanyaliVer(kCari, 0));
            kampanyaNet = listedenEkle(c, kamp, 1);
            DataSet liste;
            liste.copyFrom(*c.StokAraVaro(QStringLiteral("FREN"), oturum()));
            listedenEkle(c, liste, 0);
        });
        const int onceki = istemciyle([](TServerMethods1Client &c) { return c.Oncekiler(kCari)->recordCount(); });

        Connection bagc;
        bagla(bagc);
        QWidget pencere;
        auto *sayfalar = new shell::TsPageControl(&pencere);
        shell::TsTabSheet *ssepet = sayfalar->sayfaEkle(QStringLiteral("ssepet"), QStringLiteral("Sepet"), {});
        sepet::SepetDeposu depo;
        depo.sepetVer = [&bagc](DataSet &d) { sepet::sepetVer(bagc, kCari, d); };
        sepet::SepetIslemleri is;
        is.oturum = [] {
            sepet::SepetOturumu o;
            o.kullanici = QStringLiteral("BAYI");
            o.cariAdi = QStringLiteral("DEMO");
            o.carino = kCari;
            o.sirano = 1;
            return o;
        };
        sepet::SepetSekmesi sekme(ssepet, &depo, sepet::sepetSunucusu(bagc, [this] { return oturum(); }), is);
        QString ozet;
        sekme.onayCalistir = [&ozet](sepet::TONAYSIP &d) {
            ozet = d.Label2->text();
            return int(QDialog::Accepted);
        };
        pencere.resize(1400, 800);
        pencere.show();
        sekme.ssepetShow();
        QCOMPARE(sekme.cxGridDBTableView1->rowCount(), 2);
        QCOMPARE(ssepet->BagTag(), 2);
        int kampanyaSatiri = -1;
        for (int r = 0; r < 2; ++r)
            if (qAbs(sekme.cxGridDBTableView1->value(r, QStringLiteral("NETBIRIMFIYAT")).toDouble() - kampanyaNet) < 0.001)
                kampanyaSatiri = r;
        QVERIFY(kampanyaSatiri >= 0);

        // Untick the ordinary line through the selection column.
        const int digeri = 1 - kampanyaSatiri;
        const QString digerSira = sekme.cxGridDBTableView1->value(digeri, QStringLiteral("SIRANO")).toString();
        auto *g = sekme.cxGridDBTableView1;
        g->setFocusedRow(digeri);
        g->table()->setCurrentIndex(g->model()->index(digeri, g->columnIndex(QStringLiteral("SEC"))));
        sekme.cxGridDBTableView1DblClick();
        const double netSecili = g->value(kampanyaSatiri, QStringLiteral("NETTUTAR")).toDouble();
        QCOMPARE(sekme.toplam().araToplam, netSecili);

        // The delivery lists come from the pool, on a connection of their own.
        QTRY_VERIFY(sekme.teslimbox->sayi() >= 2);
        QCOMPARE(sekme.teslimbox->ItemIndex(), 1);
        sekme.boxkargo->setItemIndex(0);
        sekme.boxkargoClick();
        QVERIFY(sekme.kargocombo->count() >= 2);
        sekme.kargocombo->setCurrentIndex(1);
        sekme.aciklamagir->setPlainText(QStringLiteral("Öğleden önce lütfen"));

        // Refused first: a delivery mode the server does not know.
        sekme.teslimbox->ekle(QStringLiteral("YOK"), 999);
        sekme.teslimbox->setItemIndex(sekme.teslimbox->sayi() - 1);
        sekme.Button1Click();
        QCOMPARE(m_mesajlar, QStringList{SepetSekmesiHata()});
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(sekme.aciklamagir->toPlainText(), QStringLiteral("Öğleden önce lütfen"));

        m_mesajlar.clear();
        sekme.teslimbox->setItemIndex(1);
        const QString tutar = sepet::paraYazisi(sekme.toplam().genelToplam);
        sekme.Button1Click();
        QVERIFY2(ozet.contains(QStringLiteral("Tutar    : ") + tutar), qPrintable(ozet));
        QCOMPARE(m_mesajlar, QStringList{QStringLiteral("Siparişiniz Gönderildi !")});
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->value(0, QStringLiteral("SIRANO")).toString(), digerSira);
        QCOMPARE(ssepet->BagTag(), 1);
        QCOMPARE(sekme.aciklamagir->toPlainText(), QString());
        QCOMPARE(sekme.geneltoplaml->text(), QStringLiteral("0,00"));
        istemciyle([&](TServerMethods1Client &c) {
            DataSet *o = c.Oncekiler(kCari);
            QCOMPARE(o->recordCount(), onceki + 1);
            QVERIFY(o->locate(QStringLiteral("ACIKLAMA"), QStringLiteral("Öğleden önce lütfen")));
        });
    }

private:
    static QString SepetSekmesiHata() { return sepet::SepetSekmesi::kGondermeHatasi; }
};

QTEST_MAIN(TestE2eSepet)
#include "tst_e2e_sepet.moc"
