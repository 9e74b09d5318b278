// What a dealer waits for: the real client, offscreen, against the real order
// server on loopback with a large catalogue (VARO_BENCH_ITEMS, default
// 1,000,000; the database is kept in the temp folder between runs). Each
// journey is timed from the user's action to the first paint that shows its
// result, and beside it, in the same rounds, the bare server calls the
// journey makes, through the method client on a new connection each.
//
// Adding a journey: write a function `void name(benchmark::State &, Yolculuk &)`
// that times one round per iteration with `Yolculuk::olc` (or its own
// QElapsedTimer) and reports with `Sureler::yaz`, then add a line to
// kYolculuklar at the bottom. The harness gives a logged-in main window, the
// server's port, modal-window driving and paint waiting.
#include "app/identity/identity.h"
#include "app/mainwindow/form1.h"
#include "app/mainwindow/kablolama.h"
#include "basket/sepetdeposu.h"
#include "basket/sepetsekmesi.h"
#include "basket/siparisonay.h"
#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "catalogue/katalog.h"
#include "catalogue/stoksekmesi.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

#include <benchmark/benchmark.h>

// Under callgrind (--collect-atstart=no) only the measured windows of the
// basket tab journey are counted; elsewhere the requests do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VARO_OLCUM_SAYACI() CALLGRIND_TOGGLE_COLLECT
#else
#define VARO_OLCUM_SAYACI() ((void)0)
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using varo::mainwindow::TForm1;

// The screen the window is opened on, and the window's size.
constexpr int kEkranGenisligi = 1600;
constexpr int kEkranYuksekligi = 1000;

int itemCount() { return qEnvironmentVariableIsSet("VARO_BENCH_ITEMS") ? qEnvironmentVariableIntValue("VARO_BENCH_ITEMS") : 1000000; }

// --- timing helpers ----------------------------------------------------------

// Milliseconds of each round of one measured thing; reports median and p90.
struct Sureler {
    std::vector<double> ms;
    void ekle(double v) { ms.push_back(v); }
    double yuzdelik(int p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, s.size() * std::size_t(p) / 100)];
    }
    void yaz(benchmark::State &state, const std::string &ad) const
    {
        state.counters[ad + "_p50_ms"] = yuzdelik(50);
        state.counters[ad + "_p90_ms"] = yuzdelik(90);
    }
};

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of the calling (UI) thread: beside the wall time of a
// journey it tells the client's own work from waiting (on the server, on
// other threads, on a busy machine).
double uiCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until `kosul` holds or `ms` pass; false on timeout.
// The loop sleeps between events (a busy loop would take a core from the
// server on a small machine); the condition is looked at every millisecond.
bool bekle(const std::function<bool()> &kosul, int ms = 30000)
{
    if (kosul())
        return true;
    QEventLoop dongu;
    QTimer bakici;
    bakici.setTimerType(Qt::PreciseTimer);
    QElapsedTimer t;
    t.start();
    QObject::connect(&bakici, &QTimer::timeout, &dongu, [&] {
        if (kosul() || t.elapsed() > ms)
            dongu.quit();
    });
    bakici.start(1);
    dongu.exec();
    return kosul();
}

// Notes the moment a widget has been painted while a condition held: the
// paint event is seen before the widget draws, so the time is taken once the
// event loop is back, after the window's whole repaint was flushed. The
// time is read there, on the journey's clock `saat`, not when the waiting
// loop next looks (it looks each millisecond).
class BoyamaBekcisi : public QObject {
public:
    BoyamaBekcisi(QWidget *w, std::function<bool()> kosul, const QElapsedTimer &saat)
        : m_w(w), m_kosul(std::move(kosul)), m_saat(saat)
    {
        m_w->installEventFilter(this);
    }
    ~BoyamaBekcisi() override
    {
        if (m_w)
            m_w->removeEventFilter(this);
    }
    bool boyandi() const { return m_bitti; }
    // Milliseconds on the journey's clock when the painting was done.
    double ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && e->type() == QEvent::Paint && !m_goruldu && m_kosul()) {
            m_goruldu = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_ms = msSince(m_saat);
                    m_bitti = true;
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_w;
    std::function<bool()> m_kosul;
    const QElapsedTimer &m_saat;
    bool m_goruldu = false;
    bool m_bitti = false;
    double m_ms = 0;
};

// Hands each modal window that comes up, once, to the action for its
// objectName; windows without an action are left alone.
class ModalSurucu : public QObject {
public:
    QHash<QString, std::function<void(QWidget *)>> eylemler;
    ModalSurucu()
    {
        connect(&m_zaman, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || m_yapildi.contains(w) || !w->isVisible())
                return;
            m_yapildi << w;
            if (auto a = eylemler.value(w->objectName()))
                a(w);
        });
        m_zaman.start(2);
    }

private:
    QTimer m_zaman;
    QList<QPointer<QWidget>> m_yapildi;
};

template <class T>
T *cocuk(QObject *w, const char *ad)
{
    T *c = w->findChild<T *>(QLatin1String(ad));
    if (!c)
        qFatal("bench_journey: no %s in %s", ad, qPrintable(w->objectName()));
    return c;
}

// --- the server --------------------------------------------------------------

// The order server program on a catalogue of itemCount() items, this
// computer registered for the demo dealer.
class Sunucu {
public:
    ~Sunucu() { durdur(); }
    QString port;
    QString dbFile;

    bool baslat()
    {
        dbFile = QDir::tempPath() + QStringLiteral("/varo-bench-journey-%1.db").arg(itemCount());
        const QString bin = qEnvironmentVariable("VARO_BENCH_SERVER_BIN", QStringLiteral(VARO_ORDERSERVER_BIN));
        const auto calistir = [&](const QStringList &args) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(bin, args);
            return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        if (!QFile::exists(dbFile))
            std::fprintf(stderr, "bench_journey: building a %d-item catalogue in %s (once)\n", itemCount(), qPrintable(dbFile));
        if (!calistir({"seed", "--db", dbFile, "--items", QString::number(itemCount()), "--if-empty"}))
            return false;
        if (!calistir({"register", "--db", dbFile, "--computer-id", varo::identity::BilgisayarIdAl(), "--user", "BAYI"}))
            return false;
        sepetiBosalt();
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start(bin, {"serve", "--db", dbFile, "--port", "0", "--http-port", "0"});
        if (!m_p.waitForStarted())
            return false;
        QByteArray out;
        const QRegularExpression re(QStringLiteral("methods on port (\\d+)"));
        for (int i = 0; i < 600 && !re.match(QString::fromUtf8(out)).hasMatch(); ++i) {
            m_p.waitForReadyRead(200);
            out += m_p.readAllStandardOutput();
        }
        port = re.match(QString::fromUtf8(out)).captured(1);
        return !port.isEmpty();
    }

    // Rounds of earlier runs would make every basket reload longer.
    void sepetiBosalt()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_journey"));
            db.setDatabaseName(dbFile);
            if (db.open())
                QSqlQuery(QStringLiteral("DELETE FROM sepet"), db).exec();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_journey"));
    }

    void durdur()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_p.processId()), SIGTERM);
        m_p.waitForFinished(20000);
    }

private:
    QProcess m_p;
};

// --- the client --------------------------------------------------------------

// A session record as the login leaves it, for the bare calls.
std::unique_ptr<TSonucBilgisi> oturumKopyasi(const TForm1 &f)
{
    auto s = std::make_unique<TSonucBilgisi>();
    s->Kopyala(f.sbilgi);
    return s;
}

// The harness journeys work with: the server, and the main window after a
// login as the demo dealer.
class Yolculuk {
public:
    Sunucu sunucu;
    std::unique_ptr<TForm1> pencere;
    QStringList mesajlar;  // notices the program would have shown
    // The opening adverts come up once after each login, whenever the
    // start-up task ends: closed as a dealer closes them, with "Kapat".
    ModalSurucu reklamlar;

    bool hazirla()
    {
        if (!sunucu.baslat())
            return false;
        reklamlar.eylemler.insert(QStringLiteral("acilisreklam"),
                                  [](QWidget *w) { cocuk<QPushButton>(w, "Button1xxx")->click(); });
        qputenv("VARO_SERVER_HOST", "127.0.0.1");
        qputenv("VARO_SERVER_PORT", sunucu.port.toUtf8());
        // Message boxes are noted, not shown: a modal box would stop the round.
        varo::shell::setMesajSunucu([this](const varo::shell::MesajIstegi &m) {
            std::fprintf(stderr, "bench_journey: message: %s\n", qPrintable(m.metin));
            mesajlar << m.metin;
            return int(varo::shell::mrOk);
        });
        return true;
    }

    // Opens a new main window and logs in through its dialog. Returns the
    // milliseconds from the click on "Giriş" to the painted window with its
    // header filled; the window stays open in `pencere`.
    double girisYap(const QString &ad = QStringLiteral("BAYI"), const QString &sifre = QStringLiteral("BAYI123"))
    {
        kapat();
        pencere = std::make_unique<TForm1>();
        TForm1 &f = *pencere;
        // The program's own wiring, as its entry sets it up before the window.
        varo::mainwindow::programiKablola(f);
        QElapsedTimer t;
        ModalSurucu surucu;
        surucu.eylemler.insert(QStringLiteral("girisform"), [&](QWidget *w) {
            cocuk<QLineEdit>(w, "adi")->setText(ad);
            cocuk<QLineEdit>(w, "sifre")->setText(sifre);
            cocuk<QCheckBox>(w, "benihatirla")->setChecked(false);
            t.start();
            cocuk<QPushButton>(w, "Button1")->click();
        });
        BoyamaBekcisi boya(f.kullanicilbl, [&f] { return f.isVisible() && !f.kullanicilbl->text().isEmpty(); }, t);
        f.FormCreate();
        f.resize(kEkranGenisligi, kEkranYuksekligi);
        f.show();
        if (!bekle([&] { return boya.boyandi(); }))
            qFatal("bench_journey: the main window was not painted after the login");
        const double ms = boya.ms();
        // The start-up calls (badges, adverts, rates) go on after the window
        // shows: the rounds that follow start once they have ended, so that
        // each times its own journey.
        if (!bekle([] { return varo::shell::ortakHavuz()->activeThreadCount() == 0; }))
            qFatal("bench_journey: the start-up calls still run");
        return ms;
    }

    void kapat()
    {
        if (!pencere)
            return;
        // Background calls (the start-up task, an advert's load) use the
        // window and its connection: the window goes only after they end.
        if (!varo::shell::ArkaplanBitsin(30000))
            qFatal("bench_journey: background calls still running after 30 s");
        pencere.reset();
    }

    varo::katalog::Katalog &katalog() { return *pencere->findChild<varo::katalog::Katalog *>(); }

    // A method client on a new connection, as the program's calls open one.
    template <class F>
    auto cagir(F &&f)
    {
        // A copy of the window's connection carries the login, as the
        // program's own copies do (the server is strict).
        if (!pencere)
            qFatal("bench_journey: a bare call needs a logged-in window");
        std::unique_ptr<varo::Connection> c = pencere->bagc.CloneConnection();
        c->Open();
        TServerMethods1Client client(*c);
        return f(client);
    }

    // Milliseconds one bare call takes (connection included).
    template <class F>
    double olc(F &&f)
    {
        QElapsedTimer t;
        t.start();
        cagir(std::forward<F>(f));
        return msSince(t);
    }
};

Yolculuk *g_yolculuk = nullptr;

// --- journeys ----------------------------------------------------------------

// Login click -> the main window painted with its header filled, beside the
// login's server call.
void girisYolculugu(benchmark::State &state, Yolculuk &y)
{
    Sureler yolculuk, cagri;
    for (auto _ : state) {
        yolculuk.ekle(y.girisYap());
        const QString id = varo::identity::BilgisayarIdAl();
        cagri.ekle(y.olc([&](TServerMethods1Client &c) { return c.BuyukGetir(id) != nullptr; }));
    }
    yolculuk.yaz(state, "journey");
    cagri.yaz(state, "BuyukGetir");
    state.counters["goal_ms"] = 300 + cagri.yuzdelik(50);
}

// The text of the search journey: about 400 rows on the demo catalogue.
QString aramaMetni() { return qEnvironmentVariable("VARO_BENCH_JOURNEY_TEXT", QStringLiteral("BP10")); }

// Enter in the search box -> the result rows painted, beside a bare
// StokAraVaro call with the same text.
void aramaYolculugu(benchmark::State &state, Yolculuk &y)
{
    if (!y.pencere)
        y.girisYap();
    auto &s = *y.katalog().stokSekmesi;
    varo::GridView *g = s.cxGrid1DBTableView1;
    const QString metin = aramaMetni();
    Sureler yolculuk, cagri, tamamlanma;  // the last: Enter -> rows in the list, before painting
    int satir = 0;
    for (auto _ : state) {
        s.araedit->setText(metin);
        bool bitti = false;
        double bittiMs = 0;
        QElapsedTimer t;
        auto baglanti = QObject::connect(&s, &varo::katalog::StokSekmesi::aramaBitti, [&] {
            bitti = true;
            bittiMs = msSince(t);
        });
        BoyamaBekcisi boya(g->table()->viewport(), [&] { return bitti && g->rowCount() > 0; }, t);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        t.start();
        QCoreApplication::sendEvent(s.araedit, &enter);
        if (!bekle([&] { return boya.boyandi(); }))
            qFatal("bench_journey: no rows painted after the search");
        yolculuk.ekle(boya.ms());
        tamamlanma.ekle(bittiMs);
        QObject::disconnect(baglanti);
        satir = g->rowCount();
        cagri.ekle(y.olc([&](TServerMethods1Client &c) { return c.StokAraVaro(metin, oturumKopyasi(*y.pencere))->recordCount(); }));
    }
    yolculuk.yaz(state, "journey");
    cagri.yaz(state, "StokAraVaro");
    tamamlanma.yaz(state, "filled");
    state.counters["rows"] = satir;
    state.counters["goal_ms"] = 2 * cagri.yuzdelik(50) + 16;
}

// "Sipariş ekle" in the add-to-basket dialog -> the basket tab's badge
// painted with the new count, beside bare SepetEkle and SepetVer calls.
void sepeteEkleYolculugu(benchmark::State &state, Yolculuk &y)
{
    if (!y.pencere)
        y.girisYap();
    TForm1 &f = *y.pencere;
    auto &s = *y.katalog().stokSekmesi;
    varo::GridView *g = s.cxGrid1DBTableView1;
    if (g->rowCount() == 0) {
        s.metniAra(aramaMetni());
        bekle([&] { return !s.aramaSuruyor() && g->rowCount() > 0; });
    }
    QWidget *sekmeler = f.sPageControl1->tabBar();
    Sureler yolculuk, ekle, sepet;
    int satir = 0;
    for (auto _ : state) {
        // Each round another item, so the dialog adds instead of changing a line.
        g->setFocusedRow(satir++ % g->rowCount());
        const int once = f.ssepet->BagTag();
        QElapsedTimer t;
        ModalSurucu surucu;
        bool tiklandi = false;
        surucu.eylemler.insert(QStringLiteral("Tstokayarinti"), [&](QWidget *w) {
            t.start();
            tiklandi = true;
            cocuk<QPushButton>(w, "ParcaliTus1")->click();
        });
        BoyamaBekcisi boya(sekmeler, [&] { return tiklandi && f.ssepet->BagTag() != once; }, t);
        // The dialog is modal: the round goes on inside its event loop.
        QTimer::singleShot(0, &s, [&s] { s.cxGrid1DBTableView1DblClick(); });
        if (!bekle([&] { return boya.boyandi(); }))
            qFatal("bench_journey: the basket badge was not painted after adding");
        yolculuk.ekle(boya.ms());
        const int stokno = g->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
        const int carino = f.sbilgi.CARINO();
        ekle.ekle(y.olc([&](TServerMethods1Client &c) {
            return c.SepetEkle(oturumKopyasi(f), carino, stokno, QStringLiteral("BENCH"), QStringLiteral("BENCH"), 1, 18, 1, 0, 0, 0);
        }));
        sepet.ekle(y.olc([&](TServerMethods1Client &c) { return c.SepetVer(carino)->recordCount(); }));
    }
    yolculuk.yaz(state, "journey");
    ekle.yaz(state, "SepetEkle");
    sepet.yaz(state, "SepetVer");
    state.counters["goal_ms"] = 2 * (ekle.yuzdelik(50) + sepet.yuzdelik(50)) + 16;
}

// Puts `adet` lines into the dealer's basket as the add-to-basket dialog
// does, the rows taken from a search in turn.
void sepetiDoldur(Yolculuk &y, int adet)
{
    TForm1 &f = *y.pencere;
    const int carino = f.sbilgi.CARINO();
    y.cagir([&](TServerMethods1Client &c) {
        auto s = oturumKopyasi(f);
        c.SepetHepsiniSil(std::move(s));
        varo::DataSet liste;
        liste.copyFrom(*c.StokAraVaro(aramaMetni(), oturumKopyasi(f)));
        for (int i = 0; i < adet; ++i) {
            liste.moveTo(i % liste.recordCount());
            const auto alan = [&](const char *ad) { return liste.fieldByName(QLatin1String(ad)); };
            c.SepetEkle(oturumKopyasi(f), carino, int(alan("STOK_STOKNO")->asInteger()), alan("BARKOD")->asString(),
                        alan("ADI")->asString(), 1, double(alan("KDV")->asInteger()), alan("FIYAT")->asFloat(),
                        alan("INDIRIM")->asFloat(), f.sbilgi.Sirano(), int(alan("K")->asInteger()));
        }
        return 0;
    });
}

constexpr int kSepetSatiri = 50;

varo::sepet::SepetSekmesi &sepetSekmesi(TForm1 &f) { return *f.findChild<varo::sepet::SepetSekmesi *>(); }

// A click on the "Sepet" tab -> its 50 rows painted, beside the bare calls
// the tab makes: SepetVer on one connection, TeslimVer and KargoVer on another.
void sepetSekmesiYolculugu(benchmark::State &state, Yolculuk &y)
{
    if (!y.pencere)
        y.girisYap();
    TForm1 &f = *y.pencere;
    sepetiDoldur(y, kSepetSatiri);
    varo::sepet::SepetSekmesi &t = sepetSekmesi(f);
    varo::GridView *g = t.cxGridDBTableView1;
    const int carino = f.sbilgi.CARINO();
    // Beside the whole journey, when the lines reached the table (before
    // painting) and the UI thread's time until then.
    Sureler yolculuk, sepetVer, listeler, islemci, yukleme, yuklemeIslemci;
    for (auto _ : state) {
        f.sPageControl1->setActivePage(f.sstoklistesi);
        bekle([] { return false; }, 20);  // the stock tab painted, the basket tab hidden
        bool yuklendi = false;
        QElapsedTimer z;
        double cpu = 0;
        auto baglanti = QObject::connect(t.depo, &varo::sepet::SepetDeposu::yenilendi, [&] {
            yuklendi = true;
            yukleme.ekle(msSince(z));
            yuklemeIslemci.ekle(uiCpuMs() - cpu);
        });
        BoyamaBekcisi boya(g->table()->viewport(), [&] { return yuklendi && g->rowCount() == kSepetSatiri; }, z);
        cpu = uiCpuMs();
        z.start();
        VARO_OLCUM_SAYACI();
        f.sPageControl1->setActivePage(f.ssepet);
        if (!bekle([&] { return boya.boyandi(); }))
            qFatal("bench_journey: the basket rows were not painted");
        VARO_OLCUM_SAYACI();
        yolculuk.ekle(boya.ms());
        islemci.ekle(uiCpuMs() - cpu);
        QObject::disconnect(baglanti);
        sepetVer.ekle(y.olc([&](TServerMethods1Client &c) { return c.SepetVer(carino)->recordCount(); }));
        listeler.ekle(y.olc([&](TServerMethods1Client &c) {
            return c.TeslimVer()->recordCount() + c.KargoVer()->recordCount();
        }));
    }
    yolculuk.yaz(state, "journey");
    islemci.yaz(state, "ui_cpu");
    yukleme.yaz(state, "loaded");
    yuklemeIslemci.yaz(state, "loaded_ui_cpu");
    sepetVer.yaz(state, "SepetVer");
    listeler.yaz(state, "TeslimVer_KargoVer");
    const double cagrilar = sepetVer.yuzdelik(50) + listeler.yuzdelik(50);
    state.counters["calls_ms"] = cagrilar;
    state.counters["ratio"] = cagrilar > 0 ? yolculuk.yuzdelik(50) / cagrilar : 0;
    state.counters["goal_ms"] = 2 * cagrilar;
}

// "Evet" on the order summary -> the emptied basket painted, beside the bare
// calls it makes: SiparisKaydet, then SepetVer, each on a new connection,
// for a basket of the same 50 lines.
void siparisGonderYolculugu(benchmark::State &state, Yolculuk &y)
{
    if (!y.pencere)
        y.girisYap();
    TForm1 &f = *y.pencere;
    varo::sepet::SepetSekmesi &t = sepetSekmesi(f);
    varo::GridView *g = t.cxGridDBTableView1;
    const int carino = f.sbilgi.CARINO();
    f.sPageControl1->setActivePage(f.ssepet);
    Sureler yolculuk, kaydet, sepetVer, islemci;
    for (auto _ : state) {
        state.PauseTiming();
        sepetiDoldur(y, kSepetSatiri);
        t.SepetiYenile();
        t.TeslimKargoYukle();
        t.boxkargo->setItemIndex(0);
        t.boxkargoClick();
        t.kargocombo->setCurrentIndex(1);
        t.aciklamagir->setPlainText(QStringLiteral("bench"));
        bekle([] { return false; }, 20);
        if (g->rowCount() != kSepetSatiri)
            qFatal("bench_journey: the basket holds %d lines, not %d", g->rowCount(), kSepetSatiri);
        state.ResumeTiming();
        QElapsedTimer z;
        bool onaylandi = false;
        double cpu = 0;
        t.onayCalistir = [&](varo::sepet::TONAYSIP &) {
            onaylandi = true;
            cpu = uiCpuMs();
            z.start();
            return int(QDialog::Accepted);
        };
        BoyamaBekcisi boya(g->table()->viewport(), [&] { return onaylandi && g->rowCount() == 0; }, z);
        QTimer::singleShot(0, &t, [&t] { t.Button1Click(); });
        if (!bekle([&] { return boya.boyandi(); }))
            qFatal("bench_journey: the emptied basket was not painted after sending");
        yolculuk.ekle(boya.ms());
        islemci.ekle(uiCpuMs() - cpu);
        if (!y.mesajlar.contains(varo::sepet::SepetSekmesi::kGonderildi))
            qFatal("bench_journey: the order was not sent");
        y.mesajlar.clear();
        state.PauseTiming();
        sepetiDoldur(y, kSepetSatiri);
        state.ResumeTiming();
        const QString id = varo::identity::BilgisayarIdAl();
        kaydet.ekle(y.olc([&](TServerMethods1Client &c) {
            return c.SiparisKaydet(oturumKopyasi(f), carino, t.teslimbox->secilenId(), t.boxkargo->secilenId(),
                                   QStringLiteral("bench"), f.sbilgi.Sirano(), 1);
        }));
        sepetVer.ekle(y.olc([&](TServerMethods1Client &c) { return c.SepetVer(carino)->recordCount(); }));
    }
    yolculuk.yaz(state, "journey");
    islemci.yaz(state, "ui_cpu");
    kaydet.yaz(state, "SiparisKaydet");
    sepetVer.yaz(state, "SepetVer");
    const double cagrilar = kaydet.yuzdelik(50) + sepetVer.yuzdelik(50);
    state.counters["calls_ms"] = cagrilar;
    state.counters["ratio"] = cagrilar > 0 ? yolculuk.yuzdelik(50) / cagrilar : 0;
    state.counters["goal_ms"] = 2 * cagrilar;
}

struct YolculukKaydi {
    const char *ad;
    void (*govde)(benchmark::State &, Yolculuk &);
    int tur;
};
const YolculukKaydi kYolculuklar[] = {
    {"journey/login", girisYolculugu, 20},
    {"journey/search", aramaYolculugu, 100},
    {"journey/add-to-basket", sepeteEkleYolculugu, 50},
    {"journey/basket-tab", sepetSekmesiYolculugu, 30},
    {"journey/send-order", siparisGonderYolculugu, 30},
};

}  // namespace

int main(int argc, char **argv)
{
    // The login's remembered settings go to a home of the run's own.
    QTemporaryDir ev;
    // The offscreen screen is 800x600 unless told otherwise; a dealer's is
    // larger, and the grids lay out their columns by the screen's width. The
    // window is measured on a screen of the size it is opened at.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QFile ekran(ev.filePath(QStringLiteral("ekran.json")));
        if (ekran.open(QIODevice::WriteOnly)) {
            ekran.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                            .arg(kEkranGenisligi)
                            .arg(kEkranYuksekligi)
                            .toUtf8());
            ekran.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + ekran.fileName().toUtf8());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    qputenv("HOME", ev.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", ev.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", ev.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    if (const QScreen *ekran = QGuiApplication::primaryScreen())
        std::fprintf(stderr, "bench_journey: screen %dx%d\n", ekran->geometry().width(), ekran->geometry().height());
    Yolculuk y;
    if (!y.hazirla()) {
        std::fprintf(stderr, "bench_journey: the order server did not start\n");
        return 1;
    }
    g_yolculuk = &y;
    for (const YolculukKaydi &k : kYolculuklar)
        benchmark::RegisterBenchmark(k.ad, [&k](benchmark::State &s) { k.govde(s, *g_yolculuk); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(k.tur);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    y.kapat();
    y.sunucu.durdur();
    return 0;
}
