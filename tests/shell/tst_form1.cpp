/*
 * Tests the main window TForm1 and its start-up task AcilisGorevi. SahteSunucu hands out one
 * connection per step and can refuse a connection or make a call throw, and KayitliArayuz logs
 * every window update the task makes, noting whether it came on the GUI thread. The task runs
 * through shell::Async with Await on the GUI thread, and QTRY macros spin the event loop until it
 * finishes. Window tests replace hooks on f.kancalar or the shared form1Kancalari(), and reset the
 * shared hooks afterwards so later tests see the defaults.
 */
#include "app/mainwindow/acilis.h"
#include "app/mainwindow/form1.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "shell/tema.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <stdexcept>

using namespace varo;
using namespace varo::mainwindow;

namespace {

// A server whose answers and failures a test chooses.
struct SahteSunucu : AcilisSunucusu {
    // The defaults form a fully working server: a banner whose announced size matches, an
    // advertisement count of 2, rates, and one badge row.
    struct Ayar {
        QString kayanYazi = QStringLiteral("<b>Haber</b> ");
        QByteArray banner = QByteArray(2500, 'x');
        qint64 bannerBoyut = 2500;
        int reklam = 2;
        double usd = 32.5, eur = 35.25;
        std::vector<std::vector<QVariant>> balon = {{3, 4, 5, 9, 2.5}};
        // Steps are counted from 2 because adim starts at 1 and baglan increments it before use.
        // Each refused step drops its own updates and keeps the later ones.
        QSet<int> baglanmaz;     // step numbers whose connection fails (2..5)
        QSet<int> hata;          // step numbers whose server call throws
        // KurlariAl does not call kontrol(), so rates fail only through this flag and not through
        // the hata set.
        bool kurHatasi = false;
    } ayar;
    QStringList *olaylar = nullptr;
    // Shared by every connection this server makes, so one fake serves a single run of the task.
    int adim = 1;

    struct Baglanti : AcilisBaglantisi {
        // Points back at the server for its settings, so the server must outlive the connection.
        SahteSunucu *s;
        int adim;
        Baglanti(SahteSunucu *s, int adim) : s(s), adim(adim) {}
        void kontrol()
        {
            if (s->ayar.hata.contains(adim))
                throw std::runtime_error("sunucu hatası");
        }
        QString KayanYaziGetir() override { kontrol(); return s->ayar.kayanYazi; }
        std::unique_ptr<QIODevice> BannerResimVer(qint64 &boyut) override
        {
            kontrol();
            boyut = s->ayar.bannerBoyut;
            auto b = std::make_unique<QBuffer>();
            b->setData(s->ayar.banner);
            b->open(QIODevice::ReadOnly);
            // Left at the end, so a reader that does not rewind first gets no bytes.
            b->seek(b->size()); // the server hands it over unrewound
            return b;
        }
        int AcilisReklamAdet() override { kontrol(); return s->ayar.reklam; }
        int KurlariAl(double &usd, double &eur) override
        {
            if (s->ayar.kurHatasi)
                throw std::runtime_error("kur");
            usd = s->ayar.usd;
            eur = s->ayar.eur;
            return 1;
        }
        std::vector<std::vector<QVariant>> BalonGetir() override { kontrol(); return s->ayar.balon; }
    };

    std::unique_ptr<AcilisBaglantisi> baglan() override
    {
        ++adim;
        if (olaylar)
            *olaylar << QStringLiteral("connect %1").arg(adim);
        // A null connection stands for a server that cannot be reached at this step.
        if (ayar.baglanmaz.contains(adim))
            return nullptr;
        return std::make_unique<Baglanti>(this, adim);
    }
};

struct KayitliArayuz : AcilisArayuzu {
    QStringList olaylar;
    QHash<QString, int> rozetler;
    QByteArray banner;
    QString kurlar;
    bool hepArayuzde = true;
    void not_(const QString &s)
    {
        // Once any call arrives off the GUI thread this stays false, so the test catches even one
        // update made from the worker.
        hepArayuzde = hepArayuzde && QThread::currentThread() == qApp->thread();
        olaylar << s;
    }
    void baslikYaz(const QString &k, const QString &c, const QString &s) override
    {
        not_(QStringLiteral("header ") + k + QLatin1Char('|') + c + QLatin1Char('|') + s);
    }
    void kayanYaziYukle(const QString &m) override { not_(QStringLiteral("ticker ") + m); }
    void bannerYukle(const QByteArray &r) override { banner = r; not_(QStringLiteral("banner")); }
    void rozetYaz(const QString &sayfa, int d) override
    {
        rozetler[sayfa] = d;
        not_(QStringLiteral("badge %1 %2").arg(sayfa).arg(d));
    }
    void kurlariYaz(double, double, const QString &m) override { kurlar = m; not_(QStringLiteral("rates")); }
};

BaslikBilgisi baslik()
{
    return {QStringLiteral("AHMET"), QStringLiteral("ORNEK OTO"), QStringLiteral("MEHMET"), QStringLiteral("555"),
            QStringLiteral("m@x")};
}

} // namespace

class TstForm1 : public QObject {
    Q_OBJECT
private slots:
    void musteriAyari_data();
    void musteriAyari();
    void kurMetni_data();
    void kurMetni();
    void bannerOku_data();
    void bannerOku();
    void acilisAdimlari_data();
    void acilisAdimlari();
    void acilisHatasi();
    void cerceve();
    void kapatmaSorusu_data();
    void kapatmaSorusu();
    void acilisGoster_data();
    void acilisGoster();
    void baslangicGorevi();
    void cariDegisinceRozetler();
};

void TstForm1::musteriAyari_data()
{
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("kod");
    QTest::addColumn<bool>("temsilci");
    QTest::addColumn<bool>("durumGizli");
    QTest::addColumn<bool>("kampanyaGizli");
    QTest::newRow("type 0") << 0 << "120.01" << false << false << false;
    // For type 0 only an uppercase "RAZ" anywhere in the code turns on the representative view.
    // The lowercase row stays off.
    QTest::newRow("type 0 RAZ") << 0 << "120.RAZ.1" << true << false << false;
    QTest::newRow("type 0 raz lower") << 0 << "120.raz" << false << false << false;
    QTest::newRow("type 1") << 1 << "" << true << false << false;
    QTest::newRow("type 2") << 2 << "" << true << false << false;
    // Type 3 hides only the basket status and type 4 only the campaign tab. Codes with RAZ add the
    // representative view on top.
    QTest::newRow("type 3") << 3 << "" << false << true << false;
    QTest::newRow("type 4") << 4 << "" << false << false << true;
    QTest::newRow("type 4 RAZ") << 4 << "RAZ" << true << false << true;
}

void TstForm1::musteriAyari()
{
    QFETCH(int, tip);
    QFETCH(QString, kod);
    const MusteriAyari a = musteriAyariHesapla(tip, kod);
    QTEST(a.temsilciGorunumu, "temsilci");
    QTEST(a.sepetDurumGizli, "durumGizli");
    QTEST(a.kampanyaGizli, "kampanyaGizli");

    int kolonlar = 0;
    // The column hook is shared by all windows. It is counted here to show that musteriAyariUygula
    // calls it exactly once.
    form1Kancalari().kolonAyarla = [&](TForm1 &, const MusteriAyari &) { ++kolonlar; };
    TForm1 f;
    f.musteriAyariUygula(a);
    QCOMPARE(kolonlar, 1);
    // Reset before the comparisons, so a failing compare cannot leave the counting hook in place
    // for later tests.
    form1Kancalari() = Form1Kancalari{};
    QCOMPARE(f.musteritus->isVisibleTo(&f), a.temsilciGorunumu);
    // The campaign tab is hidden through tab visibility, not removed, so indexOf still finds it.
    QCOMPARE(f.sPageControl1->isTabVisible(f.sPageControl1->indexOf(f.skampanyali)), !a.kampanyaGizli);
}

void TstForm1::kurMetni_data()
{
    QTest::addColumn<QString>("yerel");
    QTest::addColumn<double>("usd");
    QTest::addColumn<double>("eur");
    QTest::addColumn<QString>("metin");
    QTest::newRow("turkish") << "tr_TR" << 32.5 << 35.25 << "           Kurlar: $: 32,5          €: 35,25   ";
    // The amounts use the given locale's decimal separator, and a whole value prints without
    // decimals. The leading, middle and trailing spaces are fixed.
    QTest::newRow("start values") << "tr_TR" << 1.0 << 1.0 << "           Kurlar: $: 1          €: 1   ";
    QTest::newRow("english") << "en_US" << 1234.5678 << 0.1 << "           Kurlar: $: 1234.5678          €: 0.1   ";
}

void TstForm1::kurMetni()
{
    QFETCH(QString, yerel);
    QFETCH(double, usd);
    QFETCH(double, eur);
    QFETCH(QString, metin);
    QCOMPARE(mainwindow::kurMetni(usd, eur, QLocale(yerel)), metin);
}

void TstForm1::bannerOku_data()
{
    QTest::addColumn<int>("gercek");
    QTest::addColumn<qint64>("duyurulan");
    QTest::addColumn<bool>("kabul");
    QTest::newRow("exact") << 5000 << qint64(5000) << true;
    QTest::newRow("one short") << 4999 << qint64(5000) << false;
    QTest::newRow("one over") << 5001 << qint64(5000) << false;
    // Nothing announced is refused even when bytes are available, and the output stays empty.
    QTest::newRow("size 0") << 300 << qint64(0) << false;
    QTest::newRow("multiple of block") << 2048 << qint64(2048) << true;
    QTest::newRow("small") << 10 << qint64(10) << true;
}

void TstForm1::bannerOku()
{
    QFETCH(int, gercek);
    QFETCH(qint64, duyurulan);
    QFETCH(bool, kabul);
    QByteArray veri(gercek, '\0');
    for (int i = 0; i < gercek; ++i)
        veri[i] = char(i * 7);
    QBuffer b(&veri);
    b.open(QIODevice::ReadOnly);
    // The device is handed over at its end, as the fake server does, so bannerOku has to read from
    // the start itself.
    b.seek(gercek);
    QByteArray cikti;
    QCOMPARE(mainwindow::bannerOku(b, duyurulan, cikti), kabul);
    if (kabul)
        QCOMPARE(cikti, veri);
    if (duyurulan == 0)
        QVERIFY(cikti.isEmpty());
}

void TstForm1::acilisAdimlari_data()
{
    QTest::addColumn<QSet<int>>("baglanmaz");
    QTest::addColumn<QStringList>("beklenen");
    // The advertisement count the task keeps once it finishes.
    QTest::addColumn<int>("adet");
    const QString header = QStringLiteral("header AHMET|ORNEK OTO|MEHMET Telefonu: 555 email: m@x");
    // Update order is header, ticker, banner, the announcements badge with the count of 2, rates,
    // then one badge per balloon value. The balloon value 2.5 is expected to give badge 2.
    QTest::newRow("all reachable") << QSet<int>{}
                                   << QStringList{header, "ticker <b>Haber</b> ", "banner", "badge sTabSheetduyuru 2",
                                                  "rates", "badge ssepet 3", "badge syeniler 4", "badge skampanyali 5",
                                                  "badge sTabbakiyeler 2"}
                                   << 2;
    // With steps 2 to 5 refused, only the header remains, since it needs no connection.
    QTest::newRow("server gone") << QSet<int>{2, 3, 4, 5} << QStringList{header} << 0;
    // Refusing step 4 drops both the advertisement count badge and the rates, and leaves the count
    // at 0.
    QTest::newRow("only rates step fails") << QSet<int>{4}
                                           << QStringList{header, "ticker <b>Haber</b> ", "banner", "badge ssepet 3",
                                                          "badge syeniler 4", "badge skampanyali 5",
                                                          "badge sTabbakiyeler 2"}
                                           << 0;
}

void TstForm1::acilisAdimlari()
{
    const QLocale once;
    // Switched to English so the rates check below shows the text is written in Turkish format
    // whatever the default locale is. The scope guard restores the default even when a check
    // fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto geriAl = qScopeGuard([&] { QLocale::setDefault(once); });
    QFETCH(QSet<int>, baglanmaz);
    QFETCH(QStringList, beklenen);
    auto sunucu = std::make_shared<SahteSunucu>();
    sunucu->ayar.baglanmaz = baglanmaz;
    KayitliArayuz arayuz;
    auto gorev = std::make_shared<AcilisGorevi>(baslik(), sunucu, &arayuz);
    bool bitti = false;
    // The lambda keeps the task alive through the shared pointer while it runs off the GUI thread.
    // Await runs its callback on the GUI thread after the task ends.
    shell::Async([gorev] { gorev->calistir(); }).Await([&] { bitti = true; });
    QTRY_VERIFY(bitti);
    QCOMPARE(arayuz.olaylar, beklenen);
    QVERIFY(arayuz.hepArayuzde);
    QTEST(gorev->acilisAdet(), "adet");
    // Written the Turkish way also on a machine whose own locale is another.
    if (beklenen.contains(QStringLiteral("rates")))
        QCOMPARE(arayuz.kurlar, QStringLiteral("           Kurlar: $: 32,5          €: 35,25   "));
}

// Banner and count/rates swallow their errors; the ticker's error ends the
// body and reaches the general error box after the completion.
void TstForm1::acilisHatasi()
{
    QStringList kutular;
    shell::setGenelHataGosterici([&](const QString &m) { kutular << m; });
    {
        auto sunucu = std::make_shared<SahteSunucu>();
        // Steps 3 and 4 throw: the banner is skipped, the count stays 0, and the badges from step
        // 5 still arrive.
        sunucu->ayar.hata = {3, 4};
        sunucu->ayar.banner.chop(1); // size mismatch as well
        KayitliArayuz arayuz;
        auto gorev = std::make_shared<AcilisGorevi>(baslik(), sunucu, &arayuz);
        bool bitti = false;
        shell::Async([gorev] { gorev->calistir(); }).Await([&] { bitti = true; });
        QTRY_VERIFY(bitti);
        QVERIFY(!arayuz.olaylar.contains(QStringLiteral("banner")));
        QVERIFY(arayuz.olaylar.contains(QStringLiteral("badge ssepet 3")));
        QCOMPARE(gorev->acilisAdet(), 0);
        QVERIFY(kutular.isEmpty());
    }
    {
        auto sunucu = std::make_shared<SahteSunucu>();
        sunucu->ayar.kurHatasi = true;
        KayitliArayuz arayuz;
        auto gorev = std::make_shared<AcilisGorevi>(baslik(), sunucu, &arayuz);
        bool bitti = false;
        shell::Async([gorev] { gorev->calistir(); }).Await([&] { bitti = true; });
        QTRY_VERIFY(bitti);
        // The count badge is written before the rates are fetched. Yet acilisAdet stays 0, so the
        // count is kept only when the rates also succeed.
        QCOMPARE(arayuz.rozetler.value(QStringLiteral("sTabSheetduyuru")), 2); // set before the rates failed
        QVERIFY(arayuz.kurlar.isEmpty());
        QCOMPARE(gorev->acilisAdet(), 0);
    }
    {
        auto sunucu = std::make_shared<SahteSunucu>();
        // The ticker is step 2, and its error ends the whole body.
        sunucu->ayar.hata = {2};
        KayitliArayuz arayuz;
        auto gorev = std::make_shared<AcilisGorevi>(baslik(), sunucu, &arayuz);
        QStringList sira;
        shell::setGenelHataGosterici([&](const QString &m) { sira << QStringLiteral("error ") + m; });
        shell::Async([gorev] { gorev->calistir(); }).Await([&] { sira << QStringLiteral("completion"); });
        QTRY_COMPARE(sira.size(), 2);
        // The completion callback runs first, and only then does the error reach the general error
        // box.
        QCOMPARE(sira, (QStringList{"completion", "error sunucu hatası"}));
        QCOMPARE(arayuz.olaylar.size(), 1); // header only; the rest was skipped
    }
    // Restores the default error handler after all three runs.
    shell::setGenelHataGosterici({});
}

void TstForm1::cerceve()
{
    TForm1 f;
    QCOMPARE(f.windowTitle(), QStringLiteral("VARO Zorozizo Online Sipariş Programı (Dilva)"));
    // The window title and the constant differ only in spacing, and the test pins both texts.
    QCOMPARE(TForm1::kUygulamaBasligi, QStringLiteral("VARO Zorozizo Online Sipariş Programı  (Dilva)"));
    QCOMPARE(f.size(), QSize(1344, 801));
    const QStringList adlar = {"sstoklistesi", "ssepet", "sonceki", "sccariekstre", "syeniler",
                               "skampanyali", "sTabSheetduyuru", "sTabbakiyeler", "sTabSheet2", "sanalcart"};
    const QStringList basliklar = {"Stok\r\nListesi", "Sepet", "Sipariş\r\nDurumları", "Cari Ekstre", "Yeni\r\nStoklar",
                                   "Kampanyalı", "Duyurular", "Bakiyeler", "Orjinal\r\nFiyatlar", "Sanal Pos"};
    QCOMPARE(f.sPageControl1->count(), adlar.size());
    for (int i = 0; i < adlar.size(); ++i) {
        QCOMPARE(f.sPageControl1->widget(i)->objectName(), adlar[i]);
        QCOMPARE(f.sPageControl1->tabText(i), basliklar[i]);
        QVERIFY(!f.sPageControl1->tabIcon(i).isNull());
        // Every tab has a label, an icon and the same 110 by 55 size. Labels with "\r\n" wrap onto
        // two lines.
        QCOMPARE(f.sPageControl1->tabBar()->tabRect(i).size(), QSize(110, 55));
    }
    QCOMPARE(f.sPageControl1->currentWidget(), f.sstoklistesi);
    QCOMPARE(f.Panel1->height(), 90);
    QCOMPARE(f.Panel2->height(), 35);
    QCOMPARE(f.Panel3->height(), 27);
    QCOMPARE(f.Panel5->height(), 125);
    QCOMPARE(f.RxGIFAnimator1->size(), QSize(405, 88));
    QVERIFY(!f.RxGIFAnimator1->resimVerisi().isEmpty());
    QCOMPARE(f.kurlar->text(), QStringLiteral("Kurlar"));
    for (auto *g : {f.gifstokara, f.gifyeniler, f.gifkampanyali, f.gifduyuru, f.gifekstre, f.gifoncekiler,
                    f.gifsanalpos, f.gifvaroara})
        QVERIFY(!g->isVisibleTo(&f));
    QVERIFY(!f.musteritus->isVisibleTo(&f));
    QStringList menu;
    for (QAction *a : f.Genelmenu->actions())
        menu << a->objectName() + QLatin1Char('=') + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(menu, (QStringList{"M1=Mail Gönder", "N8=-", "N4=Şifre Değiştirme İsteği", "N3=-", "websitesi1=websitesi",
                                "N2=-", "G1=Çıkış"}));
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("kullanicilbl")), f.kullanicilbl);
}

void TstForm1::kapatmaSorusu_data()
{
    QTest::addColumn<int>("cevap");
    QTest::addColumn<bool>("biter");
    QTest::newRow("yes") << int(shell::mrYes) << true;
    QTest::newRow("no") << int(shell::mrNo) << false;
    // Only Yes ends the program with code 0. No and Cancel both keep the window open.
    QTest::newRow("cancel") << int(shell::mrCancel) << false;
}

void TstForm1::kapatmaSorusu()
{
    QFETCH(int, cevap);
    QFETCH(bool, biter);
    QList<shell::MesajIstegi> sorular;
    shell::setMesajSunucu([&](const shell::MesajIstegi &i) {
        sorular << i;
        return cevap;
    });
    QList<int> kodlar;
    shell::setSonlandirici([&](int kod) { kodlar << kod; });
    TForm1 f;
    f.show();
    f.G1->trigger();
    QCOMPARE(sorular.size(), 1);
    QCOMPARE(sorular[0].metin, QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
    QCOMPARE(sorular[0].tur, shell::mtConfirmation);
    QCOMPARE(sorular[0].dugmeler, (shell::DugmeSeti{shell::mbYes, shell::mbNo}));
    QCOMPARE(sorular[0].odak, shell::mbYes);
    // The confirmation is asked on every G1 trigger, and the terminator is called at most once.
    QCOMPARE(kodlar, biter ? QList<int>{0} : QList<int>{});
    if (!biter)
        QVERIFY(f.isVisible());
    // Resets the shared handlers so later tests get the defaults again.
    shell::setMesajSunucu({});
    shell::setSonlandirici({});
}

void TstForm1::acilisGoster_data()
{
    QTest::addColumn<bool>("goruldu");
    QTest::addColumn<int>("adet");
    QTest::addColumn<QVariant>("sonuc"); // null: dialog not OK
    QTest::addColumn<QString>("aktif");
    QTest::addColumn<QString>("arama");
    QTest::addColumn<bool>("gosterildi");
    // The result text picks the tab: the campaign marker opens the campaign tab and the new-items
    // marker opens the new stock tab. Any other text stays on the stock list and searches for it.
    QTest::newRow("campaign") << false << 1 << QVariant(QStringLiteral("#KAMPANYA#")) << "skampanyali" << "" << true;
    QTest::newRow("new items") << false << 3 << QVariant(QStringLiteral("#YENİ#")) << "syeniler" << "" << true;
    QTest::newRow("stock code") << false << 1 << QVariant(QStringLiteral("ABC123")) << "sstoklistesi" << "ABC123" << true;
    QTest::newRow("cancelled") << false << 1 << QVariant() << "sstoklistesi" << "" << true;
    // The advert opens only when it has not been seen and the count is above zero. Otherwise the
    // stock list stays current.
    QTest::newRow("no adverts") << false << 0 << QVariant(QStringLiteral("#YENİ#")) << "sstoklistesi" << "" << false;
    QTest::newRow("already seen") << true << 2 << QVariant(QStringLiteral("#YENİ#")) << "sstoklistesi" << "" << false;
}

void TstForm1::acilisGoster()
{
    QFETCH(bool, goruldu);
    QFETCH(int, adet);
    QFETCH(QVariant, sonuc);
    QFETCH(QString, aktif);
    QFETCH(QString, arama);
    QFETCH(bool, gosterildi);
    bool acildi = false;
    QString aranan;
    TForm1 f;
    auto &k = f.kancalar;
    k.acilisReklami = [&](shell::AnaPencere &) -> std::optional<QString> {
        acildi = true;
        // Null data stands for a dialog that was not confirmed, which leaves the stock list
        // current and searches nothing.
        if (sonuc.isNull())
            return std::nullopt;
        return sonuc.toString();
    };
    k.stokAra = [&](shell::AnaPencere &, const QString &m) { aranan = m; };
    f._acilisgoruldu = goruldu;
    f._acilisadet = adet;
    f.AcilisGoster();
    QCOMPARE(acildi, gosterildi);
    QCOMPARE(f.sPageControl1->currentWidget()->objectName(), aktif);
    QCOMPARE(aranan, arama);
}

// The whole start-up through the window: header, badges, rates and the
// advertisement count reach the window; the badge repaints the tab.
void TstForm1::baslangicGorevi()
{
    auto sunucu = std::make_shared<SahteSunucu>();
    // Expected badges: basket 1 from the first value, campaign 12 from the third, and balances 4
    // from 3.7. The announcements badge takes the advertisement count of 2.
    sunucu->ayar.balon = {{1, 0, 12, 0, 3.7}};
    int reklam = 0;
    auto &k = form1Kancalari();
    // The shared hook supplies the fake to every TForm1 built while it is set. It is reset at the
    // end of the test.
    k.acilisSunucusu = [&](TForm1 &) { return sunucu; };
    // A look can be chosen for a visual check of the saved picture.
    if (const QString tema = qEnvironmentVariable("VARO_FORM1_TEMA"); !tema.isEmpty())
        qApp->setStyleSheet(shell::stilSayfasi(tema));
    TForm1 f;
    f.kancalar.acilisReklami = [&](shell::AnaPencere &) -> std::optional<QString> {
        ++reklam;
        return std::nullopt;
    };
    f.sbilgi.setADI(QStringLiteral("AHMET"));
    f.sbilgi.setCariAdi(QStringLiteral("ORNEK OTO"));
    f.show();
    f.baslangicGoreviniBaslat();
    // The advert hook runs once the start-up task ends and the count of 2 is above zero.
    QTRY_COMPARE(reklam, 1);
    QCOMPARE(f._acilisadet, 2);
    QCOMPARE(f.kullanicilbl->text(), QStringLiteral("AHMET"));
    QCOMPARE(f.cariadilbl->text(), QStringLiteral("ORNEK OTO"));
    QCOMPARE(f.sTabbakiyeler->BagTag(), 4);
    QCOMPARE(f.skampanyali->BagTag(), 12);
    QCOMPARE(f.sTabSheetduyuru->BagTag(), 2);
    QCOMPARE(f.ssepet->BagTag(), 1);
    QCOMPARE(f._USDKUR, 32.5);
    QVERIFY(f.kurlar->text().startsWith(QStringLiteral("           Kurlar: $: ")));
    // When this variable is set, the window is saved as a picture for a visual check.
    if (const QByteArray yol = qgetenv("VARO_FORM1_SHOT"); !yol.isEmpty())
        f.grab().save(QString::fromLocal8Bit(yol));
    k = Form1Kancalari{};
}

// Another customer chosen: the badges are the new customer's, not the
// previous one's.
void TstForm1::cariDegisinceRozetler()
{
    auto sunucu = std::make_shared<SahteSunucu>();
    sunucu->ayar.balon = {{2, 7, 8, 0, 5.2}};
    auto &k = form1Kancalari();
    k.acilisSunucusu = [&](TForm1 &) { return sunucu; };
    TForm1 f;
    // Stale values from the previous customer. Both must be replaced by the new row's values.
    f.sTabbakiyeler->setBagTag(9);
    f.syeniler->setBagTag(1);
    int secildi = 0;
    f.kancalar.cariSecimi = [&](shell::AnaPencere &) { ++secildi; };
    // The selection hook runs first. The badges then arrive from a new start-up fetch, so the test
    // waits for them with QTRY_COMPARE.
    f.CariSecimiAc();
    QCOMPARE(secildi, 1);
    QTRY_COMPARE(f.sTabbakiyeler->BagTag(), 5);
    QCOMPARE(f.syeniler->BagTag(), 7);
    // Values taken from the new balloon row: new items 7, campaign 8 and balances 5 from 5.2.
    QCOMPARE(f.skampanyali->BagTag(), 8);
    k = Form1Kancalari{};
}

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
