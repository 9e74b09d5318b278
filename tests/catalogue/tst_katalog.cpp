/*
 * Tests the catalogue by wiring Katalog and SepetDeposu to fake server callbacks in
 * KatalogSunucusu, then driving searches, showcase double clicks, basket adds, changes and reloads
 * as a user would. The assertions check what reaches those callbacks and what reaches the message
 * and error hooks. stokYaz and sepetAlanlari build the stock and basket result sets the fakes hand
 * back. KayitSunucusu is a raw loopback socket server that records bytes on its own thread, so it
 * can check what background loads send without any Qt event loop. initTestCase installs a message
 * hook that answers OK, and tests that swap a hook put the previous one back before asserting.
 */
#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "basket/sepetdeposu.h"
#include "catalogue/katalog.h"
#include "catalogue/katalogbaglari.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoksekmesi.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "server/connection.h"
#include "server/methodclientbase.h"
#include "shell/anapencere.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace varo;
using namespace varo::katalog;

namespace {

// Defines the stock result columns and appends two records, stock 7 at row 0 and stock 8 at row 1,
// so the tests choose an item by row index. Each record has price 100, VAT 20 and KDVDAHIL 120,
// which is 100 plus 20%. MARKA, FINISHKOD, MODEL and MALIYET are left unset.
void stokYaz(DataSet &d)
{
    d.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}, {QStringLiteral("BARKOD"), FieldType::WideString},
                    {QStringLiteral("ADI"), FieldType::WideString},       {QStringLiteral("MARKA"), FieldType::WideString},
                    {QStringLiteral("FINISHKOD"), FieldType::WideString}, {QStringLiteral("MODEL"), FieldType::WideString},
                    {QStringLiteral("KDV"), FieldType::Float},            {QStringLiteral("FIYAT"), FieldType::Float},
                    {QStringLiteral("INDIRIM"), FieldType::Float},        {QStringLiteral("NETFIYAT"), FieldType::Float},
                    {QStringLiteral("KDVDAHIL"), FieldType::Float},       {QStringLiteral("K"), FieldType::Int32},
                    {QStringLiteral("MALIYET"), FieldType::WideString}});
    d.open();
    for (int n : {7, 8}) {
        d.appendRecord();
        d.fieldByName(QStringLiteral("STOK_STOKNO"))->setValue(n);
        d.fieldByName(QStringLiteral("BARKOD"))->setValue(QStringLiteral("B%1").arg(n));
        d.fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("FREN DISKI %1").arg(n));
        d.fieldByName(QStringLiteral("KDV"))->setValue(20.0);
        d.fieldByName(QStringLiteral("FIYAT"))->setValue(100.0);
        d.fieldByName(QStringLiteral("INDIRIM"))->setValue(0.0);
        d.fieldByName(QStringLiteral("NETFIYAT"))->setValue(100.0);
        d.fieldByName(QStringLiteral("KDVDAHIL"))->setValue(120.0);
        d.fieldByName(QStringLiteral("K"))->setValue(0);
    }
}

// The basket columns the change dialog reads.
void sepetAlanlari(DataSet &d)
{
    // Only defines the basket columns and does not open the set; each caller opens it and appends
    // the lines it needs.
    d.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32}, {QStringLiteral("SIRANO"), FieldType::Int32},
                    {QStringLiteral("BARKOD"), FieldType::WideString}, {QStringLiteral("STOKADI"), FieldType::WideString},
                    {QStringLiteral("MARKA"), FieldType::WideString}, {QStringLiteral("FINISHKOD"), FieldType::WideString},
                    {QStringLiteral("MODEL"), FieldType::WideString}, {QStringLiteral("KDV"), FieldType::Float},
                    {QStringLiteral("BIRIMFIYAT"), FieldType::Float}, {QStringLiteral("NETBIRIMFIYAT"), FieldType::Float},
                    {QStringLiteral("INDIRIMORANI1"), FieldType::Float}, {QStringLiteral("MIKTAR"), FieldType::Float}});
}

// A server that takes one connection on its own thread, keeps what the
// client sends until `beklenen` has come, then hangs up. It needs no event
// loop, so it serves while the UI thread is blocked.
class KayitSunucusu {
public:
    // The address is zeroed, so the port is 0 and the kernel picks a free one, which getsockname
    // reads back. On any failure the constructor returns with port still 0 and no thread, and the
    // test rejects that with QVERIFY(sunucu.port).
    explicit KayitSunucusu(QByteArray beklenen) : m_beklenen(std::move(beklenen))
    {
        m_dinleyen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t boy = sizeof a;
        if (::bind(m_dinleyen, reinterpret_cast<sockaddr *>(&a), boy) != 0 || ::listen(m_dinleyen, 1) != 0
            || ::getsockname(m_dinleyen, reinterpret_cast<sockaddr *>(&a), &boy) != 0)
            return;
        port = ntohs(a.sin_port);
        // The thread starts only after port is known and captures this, so the destructor must
        // join it before the members go away.
        m_is = std::thread([this] { hizmet(); });
    }
    // Joins before closing the listening socket so the thread never polls or accepts on a closed
    // descriptor.
    ~KayitSunucusu()
    {
        if (m_is.joinable())
            m_is.join();
        ::close(m_dinleyen);
    }
    // What came, once the client was served (or 10 s passed without it).
    QByteArray gelen()
    {
        // Joining first means m_gelen is read only after the thread has stopped writing it, so the
        // buffer needs no lock.
        if (m_is.joinable())
            m_is.join();
        return m_gelen;
    }

    quint16 port = 0;

private:
    // Waits up to 10 s for one client, then reads until the expected bytes appear, the peer
    // closes, a read fails or 10 s pass in silence. It never writes a reply, so the client sees
    // only a hang-up.
    void hizmet()
    {
        pollfd p{m_dinleyen, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return;
        const int c = ::accept(m_dinleyen, nullptr, nullptr);
        if (c < 0)
            return;
        char blok[4096];
        // The search runs over the whole buffer, so an expected string split across two reads
        // still matches.
        while (!m_gelen.contains(m_beklenen)) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 10000) != 1)
                break;
            const ssize_t n = ::read(c, blok, sizeof blok);
            if (n <= 0)
                break;
            m_gelen.append(blok, n);
        }
        ::close(c);
    }

    QByteArray m_beklenen;
    int m_dinleyen = -1;
    std::thread m_is;
    QByteArray m_gelen;
};

// Gives AnaPencere a plain QWidget as its window. The tests set the inherited bagc and sbilgi to
// point the server calls at KayitSunucusu and to choose the customer.
struct SahtePencere : shell::AnaPencere {
    QWidget w;
    QWidget *pencere() override { return &w; }
};

}  // namespace

class TstKatalog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every message box is answered with mrOk at once, so no test waits on a modal box.
        shell::setMesajSunucu([](const shell::MesajIstegi &) { return int(shell::mrOk); });
    }

    // Search, double click, quantity 3, confirm: the line goes to the server
    // and the basket badge shows the reloaded count.
    void aramadanSepete()
    {
        QWidget pencere;
        QWidget cubuk(&pencere);
        auto *duzen = new QHBoxLayout(&cubuk);
        shell::TsPageControl sayfalar(&pencere);
        KatalogYeri yer;
        yer.pencere = &pencere;
        yer.aramaCubugu = duzen;
        yer.sayfalar = &sayfalar;
        yer.sstoklistesi = sayfalar.sayfaEkle(QStringLiteral("sstoklistesi"), QStringLiteral("Stok\r\nListesi"), {});
        yer.ssepet = sayfalar.sayfaEkle(QStringLiteral("ssepet"), QStringLiteral("Sepet"), {});

        // sepetSatiri counts adds, so the reload after the add returns one line and the badge can
        // be checked against it.
        QList<SepetSatiriArgumanlari> gonderilen;
        int sepetSatiri = 0;
        KatalogSunucusu s;
        // The search fake is two-staged: the outer call takes the text and returns a filler that
        // later writes stokYaz's records into the result set.
        s.stokAraVaro = [](const QString &) { return [](DataSet &d) { stokYaz(d); }; };
        s.sepetVer = [&sepetSatiri](DataSet &d) {
            d.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32}, {QStringLiteral("SIRANO"), FieldType::Int32}});
            d.open();
            // Each reload returns sepetSatiri lines for stock 8 with SIRANO 50, 51 and so on.
            // Before any add it returns none.
            for (int i = 0; i < sepetSatiri; ++i) {
                d.appendRecord();
                d.fieldByName(QStringLiteral("STOKNO"))->setValue(8);
                d.fieldByName(QStringLiteral("SIRANO"))->setValue(50 + i);
            }
        };
        s.sepetEkle = [&](const SepetSatiriArgumanlari &a) {
            gonderilen << a;
            ++sepetSatiri;
            return 1;
        };
        Oturum o;
        o.carino = 42;
        o.sirano = 5;
        Katalog k(yer, s, [o] { return o; });
        // Stands in for the modal quantity dialog: it sets the spin box to 3 and accepts, which
        // becomes miktar 3.0.
        k.dialogCalistir = [](Tstokayarinti &d) {
            d.adet->setValue(3);
            return int(QDialog::Accepted);
        };
        pencere.show();

        // The spy exists before the search starts, so a signal emitted early is not missed. wait
        // runs the event loop for up to 3 s.
        QSignalSpy bitti(k.stokSekmesi, &StokSekmesi::aramaBitti);
        k.stokSekmesi->metniAra(QStringLiteral("FREN"));
        QVERIFY(bitti.wait(3000));
        // Row 1 holds stock 8, so the line sent carries stokno 8, price 100 and VAT 20 from the
        // record, and carino 42 from the session.
        k.stokSekmesi->cxGrid1DBTableView1->setFocusedRow(1);
        k.stokSekmesi->cxGrid1DBTableView1DblClick();

        QCOMPARE(gonderilen.size(), 1);
        QCOMPARE(gonderilen[0].stokno, 8);
        QCOMPARE(gonderilen[0].miktar, 3.0);
        QCOMPARE(gonderilen[0].fiyat, 100.0);
        QCOMPARE(gonderilen[0].carino, 42);
        QCOMPARE(gonderilen[0].kdv, 20);
        // The badge tag shows the reloaded line count: one add makes sepetVer return one line.
        QCOMPARE(yer.ssepet->BagTag(), 1);
    }

    // New and campaign items: a double click on one already in the basket
    // changes its line, on any other adds it. The basket is loaded first.
    void vitrindenSepete_data()
    {
        QTest::addColumn<bool>("kampanyadan");
        QTest::addColumn<int>("satir");  // row of the list: stock numbers 7 and 8, 8 is in the basket
        QTest::addColumn<QString>("beklenen");
        // Rows 0 and 1 pick stocks 7 and 8, and only 8 is in the basket, so row 0 adds and row 1
        // changes.
        QTest::newRow("new item") << false << 0 << QStringLiteral("add 7");
        QTest::newRow("new item in the basket") << false << 1 << QStringLiteral("change 60");
        QTest::newRow("campaign item") << true << 0 << QStringLiteral("add 7");
        QTest::newRow("campaign item in the basket") << true << 1 << QStringLiteral("change 60");
    }
    void vitrindenSepete()
    {
        QFETCH(bool, kampanyadan);
        QFETCH(int, satir);
        QWidget pencere;
        shell::TsPageControl sayfalar(&pencere);
        KatalogYeri yer;
        yer.pencere = &pencere;
        yer.sayfalar = &sayfalar;
        yer.syeniler = sayfalar.sayfaEkle(QStringLiteral("syeniler"), QStringLiteral("Yeni\r\nStoklar"), {});
        yer.skampanyali = sayfalar.sayfaEkle(QStringLiteral("skampanyali"), QStringLiteral("Kampanyalı"), {});
        QStringList yapilan;
        int sepetYuklemesi = 0;
        KatalogSunucusu s;
        s.varoYenilerVer = [] { return [](DataSet &d) { stokYaz(d); }; };
        s.varoKampanyaliVer = [] { return [](DataSet &d) { stokYaz(d); }; };
        s.sepetVer = [&sepetYuklemesi](DataSet &d) {
            ++sepetYuklemesi;
            sepetAlanlari(d);
            d.open();
            d.appendRecord();
            d.fieldByName(QStringLiteral("STOKNO"))->setValue(8);
            d.fieldByName(QStringLiteral("SIRANO"))->setValue(60);
            d.fieldByName(QStringLiteral("MIKTAR"))->setValue(2.0);
        };
        s.sepetEkle = [&](const SepetSatiriArgumanlari &a) {
            yapilan << QStringLiteral("add %1").arg(a.stokno);
            return 1;
        };
        s.sepetGuncelle = [&](const SepetSatiriArgumanlari &a) {
            yapilan << QStringLiteral("change %1").arg(a.sepetsirano);
            return 1;
        };
        Katalog k(yer, s, [] { return Oturum{}; });
        k.dialogCalistir = [](Tstokayarinti &) { return int(QDialog::Accepted); };
        UrunVitrini *v = kampanyadan ? k.kampanya : k.yeniler;
        QSignalSpy yuklendi(v, &UrunVitrini::yuklendi);
        v->Yukle();
        QVERIFY(yuklendi.wait(3000));
        v->izgara->setFocusedRow(satir);
        v->CiftTiklama();
        QFETCH(QString, beklenen);
        QCOMPARE(yapilan, QStringList{beklenen});
        // At least one reload proves the basket was read before the double click decided between
        // add and change.
        QVERIFY(sepetYuklemesi >= 1);
    }

    // A result without a column the dialog reads: the error's text in the
    // general error box, no dialog, nothing sent.
    void eksikKolon()
    {
        QStringList hatalar;
        shell::setGenelHataGosterici([&hatalar](const QString &m) { hatalar << m; });
        QWidget pencere;
        KatalogYeri yer;
        yer.pencere = &pencere;
        int gonderilen = 0, dialog = 0;
        KatalogSunucusu s;
        s.sepetEkle = [&gonderilen](const SepetSatiriArgumanlari &) { return ++gonderilen; };
        Katalog k(yer, s, [] { return Oturum{}; });
        k.dialogCalistir = [&dialog](Tstokayarinti &) { return ++dialog, int(QDialog::Accepted); };
        // The stock set is filled directly with only STOK_STOKNO and BARKOD, so the dialog's read
        // of KDV and the other columns fails.
        DataSet &stok = *k.stokSekmesi->stok;
        stok.setFieldDefs({{QStringLiteral("STOK_STOKNO"), FieldType::Int32}, {QStringLiteral("BARKOD"), FieldType::WideString}});
        stok.open();
        stok.appendRecord();
        k.StoktanSepeteEkle(0);
        // The default hook is restored before the asserts. A failing QCOMPARE returns early and
        // would otherwise leave a hook that refers to the local hatalar.
        shell::setGenelHataGosterici({});
        QCOMPARE(hatalar.size(), 1);
        QVERIFY(hatalar[0].contains(QStringLiteral("KDV")));
        QCOMPARE(dialog, 0);
        QCOMPARE(gonderilen, 0);
    }

    // A reload that fails in any way keeps the lines held; an empty basket
    // is only one the server answered with.
    void sepetYenileme_data()
    {
        QTest::addColumn<int>("cevap");  // 0 lines, 2 lines, throws, hands back nothing
        QTest::addColumn<bool>("basarili");
        QTest::addColumn<int>("satir");
        QTest::newRow("two lines") << 2 << true << 2;
        QTest::newRow("empty basket") << 0 << true << 0;
        QTest::newRow("call fails") << -1 << false << 1;
        // -2 makes sepetVer return without defining or opening the set, which stands for a call
        // that hands back nothing.
        QTest::newRow("no connection, nothing handed back") << -2 << false << 1;
    }
    void sepetYenileme()
    {
        QFETCH(int, cevap);
        sepet::SepetDeposu d;
        int satir = 1;
        // satir starts at 1, so the first reload holds one line. Each failing row must then keep
        // that one line.
        d.sepetVer = [&satir](DataSet &h) {
            if (satir == -1)
                throw std::runtime_error("down");
            if (satir == -2)
                return;
            h.setFieldDefs({{QStringLiteral("STOKNO"), FieldType::Int32}});
            h.open();
            for (int i = 0; i < satir; ++i)
                h.appendRecord();
        };
        // The first reload must succeed so that a later failure has held lines to keep.
        QVERIFY(d.SepetiYenile());
        satir = cevap;
        QTEST(d.SepetiYenile(), "basarili");
        QTEST(d.satirSayisi(), "satir");
        // The held set stays active in every row, including the ones where the reload failed.
        QVERIFY(d.sepet->isActive());
    }

    // A basket line change reloads the basket even when the server failed.
    void degisiklikHatasindaSepetYenilenir()
    {
        QWidget pencere;
        KatalogYeri yer;
        yer.pencere = &pencere;
        int yenileme = 0;
        KatalogSunucusu s;
        s.sepetVer = [&yenileme](DataSet &d) {
            ++yenileme;
            sepetAlanlari(d);
            d.open();
            d.appendRecord();
            d.fieldByName(QStringLiteral("SIRANO"))->setValue(77);
            d.fieldByName(QStringLiteral("MIKTAR"))->setValue(2.0);
        };
        // The change call throws, but SepetSatiriDegistir returns normally and the reload count
        // goes from 1 to 2.
        s.sepetGuncelle = [](const SepetSatiriArgumanlari &) -> int { throw std::runtime_error("down"); };
        Katalog k(yer, s, [] { return Oturum{}; });
        k.dialogCalistir = [](Tstokayarinti &) { return int(QDialog::Accepted); };
        k.SepetiYenile();
        QCOMPARE(yenileme, 1);
        // 77 is the SIRANO of the only line sepetVer returns, so the change targets a line that
        // exists.
        k.SepetSatiriDegistir(77);
        QCOMPARE(yenileme, 2);
    }

    // A refused add or change shows the server's reason; only a call that
    // got no answer is a connection failure.
    void redNedeniGosterilir_data()
    {
        QTest::addColumn<bool>("degisiklik");
        QTest::addColumn<int>("hata");  // 0 refused, 1 connection lost
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("add refused") << false << 0 << QStringLiteral("Miktar geçersiz");
        QTest::newRow("add, connection lost") << false << 1 << kBaglantiKurulamiyor;
        QTest::newRow("change refused") << true << 0 << QStringLiteral("Miktar geçersiz");
        QTest::newRow("change, connection lost") << true << 1 << kBaglantiKurulamiyor;
    }
    void redNedeniGosterilir()
    {
        QFETCH(bool, degisiklik);
        QFETCH(int, hata);
        QStringList mesajlar;
        shell::setMesajSunucu([&mesajlar](const shell::MesajIstegi &m) {
            mesajlar << m.metin;
            return int(shell::mrOk);
        });
        QWidget pencere;
        KatalogYeri yer;
        yer.pencere = &pencere;
        KatalogSunucusu s;
        s.sepetVer = [](DataSet &d) {
            sepetAlanlari(d);
            d.open();
            d.appendRecord();
            d.fieldByName(QStringLiteral("SIRANO"))->setValue(77);
            d.fieldByName(QStringLiteral("MIKTAR"))->setValue(2.0);
        };
        // A ServerError's text must be shown as it is. A ConnectionError must show
        // kBaglantiKurulamiyor instead of its own text, and exactly one message is expected either
        // way.
        const auto at = [hata](const SepetSatiriArgumanlari &) -> int {
            if (hata == 0)
                throw ServerError("Miktar geçersiz");
            throw ConnectionError("connection reset");
        };
        s.sepetEkle = at;
        s.sepetGuncelle = at;
        Katalog k(yer, s, [] { return Oturum{}; });
        k.dialogCalistir = [](Tstokayarinti &) { return int(QDialog::Accepted); };
        k.SepetiYenile();
        if (degisiklik) {
            k.SepetSatiriDegistir(77);
        } else {
            // The add path needs stock records, so stokYaz fills the stock set and stock 7 is
            // added.
            stokYaz(*k.stokSekmesi->stok);
            k.StoktanSepeteEkle(7);
        }
        // The hook is restored before QCOMPARE for the same reason as above: mesajlar is a local
        // captured by reference.
        shell::setMesajSunucu([](const shell::MesajIstegi &) { return int(shell::mrOk); });
        QFETCH(QString, mesaj);
        QCOMPARE(mesajlar, QStringList{mesaj});
    }
    // The program's calls behind the background loads take what they need of
    // the window when the load is made, on the UI thread; the body on the pool
    // then reaches the server with the UI thread blocked, the customer chosen
    // meanwhile not read and the window gone.
    void yuklemelerArayuzuBeklemez_data()
    {
        QTest::addColumn<int>("cagri");
        QTest::addColumn<QByteArray>("beklenen");
        QTest::addColumn<bool>("cariGider");
        // cariGider says whether customer 4711 must appear in the request. The search and the new
        // and campaign lists send it, while announcements and the price list do not.
        QTest::newRow("stock search") << 0 << QByteArray("frenbalata") << true;
        QTest::newRow("new items") << 1 << QByteArray("VaroYenilerVer") << true;
        QTest::newRow("campaign items") << 2 << QByteArray("VaroKampanyaliVer") << true;
        QTest::newRow("announcements") << 3 << QByteArray("AcilisEkranlarVer") << false;
        QTest::newRow("price list") << 4 << QByteArray("frenbalata") << false;
    }
    void yuklemelerArayuzuBeklemez()
    {
        QFETCH(int, cagri);
        QFETCH(QByteArray, beklenen);
        QFETCH(bool, cariGider);
        KayitSunucusu sunucu(beklenen);
        QVERIFY(sunucu.port);
        auto pencere = std::make_unique<SahtePencere>();
        pencere->bagc.HostName = QStringLiteral("127.0.0.1");
        pencere->bagc.Port = QString::number(sunucu.port);
        pencere->sbilgi.setCARINO(4711);
        // The outer calls in the switch below run here on the test thread while the window exists
        // and CARINO is 4711. Each one returns only the body that later talks to the server.
        const KatalogSunucusu s = katalogSunucusu(*pencere);
        std::function<void()> govde;
        const QString metin = QStringLiteral("frenbalata");
        switch (cagri) {
        case 0:
            govde = [g = s.stokAraVaro(metin)] { DataSet d; g(d); };
            break;
        case 1:
            govde = [g = s.varoYenilerVer()] { DataSet d; g(d); };
            break;
        case 2:
            govde = [g = s.varoKampanyaliVer()] { DataSet d; g(d); };
            break;
        case 3:
            govde = [g = s.acilisEkranlarVer()] { g(); };
            break;
        default:
            govde = [g = s.varodeAra(metin)] { DataSet d; g(d); };
        }
        // The customer is changed and the window destroyed after the bodies are built. A body that
        // still read the window would then send 5822 or touch freed memory.
        pencere->sbilgi.setCARINO(5822);
        pencere.reset();

        QSemaphore bitti;
        // The body runs on the pool. Its exception is expected because the server hangs up without
        // answering, and the semaphore is released either way.
        shell::Async([&bitti, govde] {
            try {
                govde();
            } catch (const std::exception &) {
                // The server hangs up without an answer.
            }
            bitti.release();
        }).Await([] {});
        // No events are served here: a body that needs the UI thread stalls.
        QVERIFY(bitti.tryAcquire(1, 10000));
        // gelen joins the server thread, so the bytes checked are everything the body sent.
        const QByteArray gelen = sunucu.gelen();
        QVERIFY2(gelen.contains(beklenen), gelen.constData());
        QCOMPARE(gelen.contains("4711"), cariGider);
        QVERIFY(!gelen.contains("5822"));
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstKatalog)
#include "tst_katalog.moc"
