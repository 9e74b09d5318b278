/*
 * Builds the main window and runs its start-up. The constructor lays out the header, the search
 * bar, ten tabs and two bottom panels. FormCreate then sets the theme, the titles, the session's
 * computer identity and the server address, logs in, and starts the background start-up task.
 * Program-level wiring comes through the process-wide Form1Kancalari, and feature hooks through
 * the window's kancalar. The start-up task reaches the window through its private AcilisArayuzu
 * side, whose overrides here set the header labels, ticker, banner, tab badges and rate label.
 * Closing asks for confirmation and then ends the process.
 */
#include "app/mainwindow/form1.h"

#include "app/identity/identity.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "shell/tema.h"
#include "server/connection.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef VARO_WEB_SITE
// This default web address can be replaced at build time by defining VARO_WEB_SITE, and at run
// time by the environment variable of the same name read in FormCreate.
#define VARO_WEB_SITE "http://localhost:8080/"
#endif

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource registration sits in this
// file-scope function. It is called before any ":/shell/" path is used.
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace varo::mainwindow {

const QString TForm1::kUygulamaBasligi = QStringLiteral("VARO Zorozizo Online Sipariş Programı  (Dilva)");
const QString TForm1::kPencereBasligi = QStringLiteral("VARO Zorozizo Online Sipariş Programı (Dilva)");
const QString TForm1::kCikisSorusu = QStringLiteral("Programdan Çıkmak İstiyor musunuz ?");

Form1Kancalari &form1Kancalari()
{
    // A function-local static, so the hooks exist before the first window is built and are shared
    // by every TForm1.
    static Form1Kancalari k;
    return k;
}

namespace {

QFrame *panel(const QString &ad, QWidget *parent, int yukseklik)
{
    auto *p = new QFrame(parent);
    p->setObjectName(ad);
    p->setFixedHeight(yukseklik);
    return p;
}

// With an empty name the label gets no object name, so only named labels can be found by name;
// vertical centering is always added to the given alignment.
QLabel *etiket(const QString &ad, const QString &metin, Qt::Alignment hiza, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    if (!ad.isEmpty())
        l->setObjectName(ad);
    l->setAlignment(hiza | Qt::AlignVCenter);
    return l;
}

} // namespace

QIcon TForm1::sekmeSimgesi(int index)
{
    initShellResources();
    // Indexes 3, 4, 9 and 12 have no entry and give a null icon.
    static const QHash<int, QString> adlar = {
        {0, QStringLiteral("stok")},    {1, QStringLiteral("ekstre")},   {2, QStringLiteral("siparis")},
        {5, QStringLiteral("duyuru")},  {6, QStringLiteral("kampanya")}, {7, QStringLiteral("bakiye")},
        {8, QStringLiteral("sepet")},   {10, QStringLiteral("yeni")},    {11, QStringLiteral("pos")},
        {13, QStringLiteral("fiyat")},
    };
    const QString ad = adlar.value(index);
    // For example, index 8 gives ":/shell/icons/sepet.svg", and index 4 gives an empty QIcon.
    return ad.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/shell/icons/%1.svg").arg(ad));
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    initShellResources();
    resize(1344, 801);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    setWindowTitle(kPencereBasligi);
    portalHost = QStringLiteral("localhost");
    portalPort = QStringLiteral("9095");
    // The layout is built and the installers run here, while the session fields and server address
    // are set only later in FormCreate.
    cerceveKur();
    for (const auto &kur : form1Kancalari().kurulumlar)
        kur(*this);
}

TForm1::~TForm1() = default;

void TForm1::cerceveKur()
{
    auto *merkez = new QWidget(this);
    merkez->setObjectName(QStringLiteral("merkez"));
    auto *dikey = new QVBoxLayout(merkez);
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(0);
    setCentralWidget(merkez);

    // Header.
    Panel1 = panel(QStringLiteral("Panel1"), merkez, 90);
    auto *ust = new QHBoxLayout(Panel1);
    ust->setContentsMargins(4, 1, 4, 1);
    ust->setSpacing(4);
    GridPanel1 = new QWidget(Panel1);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto *izgara = new QGridLayout(GridPanel1);
    izgara->setContentsMargins(0, 0, 0, 0);
    izgara->setHorizontalSpacing(2);
    izgara->setVerticalSpacing(0);
    // Stretches of 105 to 895 give the caption column about a tenth of the grid's width.
    izgara->setColumnStretch(0, 105);
    izgara->setColumnStretch(1, 895);
    kullanicilbl = etiket(QStringLiteral("kullanicilbl"), QString(), Qt::AlignLeft, GridPanel1);
    cariadilbl = etiket(QStringLiteral("cariadilbl"), QString(), Qt::AlignLeft, GridPanel1);
    saticilbl = etiket(QStringLiteral("saticilbl"), QString(), Qt::AlignLeft, GridPanel1);
    const QList<QPair<QString, QLabel *>> satirlar = {
        {QStringLiteral("Kullanıcı: "), kullanicilbl},
        {QStringLiteral("Firma: "), cariadilbl},
        {QStringLiteral("Temsilci: "), saticilbl},
    };
    for (int i = 0; i < satirlar.size(); ++i) {
        izgara->addWidget(etiket(QString(), satirlar[i].first, Qt::AlignRight, GridPanel1), i, 0);
        izgara->addWidget(satirlar[i].second, i, 1);
        izgara->setRowStretch(i, 1);
    }
    ust->addWidget(GridPanel1, 1);

    RxGIFAnimator1 = new shell::TRxGIFAnimator(Panel1);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setFixedSize(405, 88);
    RxGIFAnimator1->resimYukle(QStringLiteral(":/shell/banner.gif"));
    ust->addWidget(RxGIFAnimator1, 0, Qt::AlignRight | Qt::AlignVCenter);

    Genelmenu = new QMenu(this);
    Genelmenu->setObjectName(QStringLiteral("Genelmenu"));
    const auto oge = [this](const QString &ad, const QString &baslik) {
        // A title of "-" makes a separator instead of a menu entry, and the separator still gets
        // the object name.
        QAction *a = baslik == QLatin1String("-") ? Genelmenu->addSeparator() : Genelmenu->addAction(baslik);
        a->setObjectName(ad);
        return a;
    };
    M1 = oge(QStringLiteral("M1"), QStringLiteral("Mail Gönder"));
    N8 = oge(QStringLiteral("N8"), QStringLiteral("-"));
    N4 = oge(QStringLiteral("N4"), QStringLiteral("Şifre Değiştirme İsteği"));
    N3 = oge(QStringLiteral("N3"), QStringLiteral("-"));
    websitesi1 = oge(QStringLiteral("websitesi1"), QStringLiteral("websitesi"));
    N2 = oge(QStringLiteral("N2"), QStringLiteral("-"));
    G1 = oge(QStringLiteral("G1"), QStringLiteral("Çıkış"));
    // The hooks are looked up at click time, not at connect time, so hooks set after construction
    // are the ones used. M1 and the web site entry go to this window's kancalar, the password
    // entry to the shared Form1Kancalari.
    connect(M1, &QAction::triggered, this, [this] { kancalar.mailGonder(*this); });
    connect(N4, &QAction::triggered, this, [this] { form1Kancalari().sifreDegistirme(*this); });
    connect(websitesi1, &QAction::triggered, this, [this] { kancalar.webSitesiAc(*this); });
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);

    sSpeedButton1 = new QToolButton(Panel1);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(QStringLiteral("Menü"));
    sSpeedButton1->setIcon(QIcon(QStringLiteral(":/shell/icons/menu.svg")));
    sSpeedButton1->setIconSize(QSize(32, 32));
    sSpeedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With instant popup, pressing the button opens the menu at once instead of firing a click.
    sSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    sSpeedButton1->setMenu(Genelmenu);
    sSpeedButton1->setFixedSize(75, 84);
    ust->addWidget(sSpeedButton1, 0, Qt::AlignVCenter);
    dikey->addWidget(Panel1);

    // Search bar.
    Panel2 = panel(QStringLiteral("Panel2"), merkez, 35);
    auto *arama = new QHBoxLayout(Panel2);
    arama->setContentsMargins(4, 1, 4, 1);
    arama->setSpacing(4);
    Panel2Duzeni = new QHBoxLayout;
    Panel2Duzeni->setSpacing(4);
    arama->addLayout(Panel2Duzeni);
    musteritus = new QPushButton(QStringLiteral("Başka Cari Seç"), Panel2);
    musteritus->setObjectName(QStringLiteral("musteritus"));
    // The button stays hidden until musteriAyariUygula shows it for the representative view.
    musteritus->setVisible(false);
    connect(musteritus, &QPushButton::clicked, this, &TForm1::CariSecimiAc);
    arama->addWidget(musteritus);
    // Each busy animation starts hidden. They are added in order between the customer button and
    // the stretch that pushes the rate label to the right.
    const auto mesgul = [this, arama](const QString &ad) {
        auto *g = new shell::TMesgulAnimasyonu(Panel2);
        g->setObjectName(ad);
        g->setVisible(false);
        arama->addWidget(g);
        return g;
    };
    gifstokara = mesgul(QStringLiteral("gifstokara"));
    gifyeniler = mesgul(QStringLiteral("gifyeniler"));
    gifkampanyali = mesgul(QStringLiteral("gifkampanyali"));
    gifduyuru = mesgul(QStringLiteral("gifduyuru"));
    gifekstre = mesgul(QStringLiteral("gifekstre"));
    gifoncekiler = mesgul(QStringLiteral("gifoncekiler"));
    gifsanalpos = mesgul(QStringLiteral("gifsanalpos"));
    gifvaroara = mesgul(QStringLiteral("gifvaroara"));
    arama->addStretch(1);
    kurlar = etiket(QStringLiteral("kurlar"), QStringLiteral("Kurlar"), Qt::AlignRight, Panel2);
    arama->addWidget(kurlar);
    dikey->addWidget(Panel2);

    sekmeleriKur();
    dikey->addWidget(sPageControl1, 1);

    Panel3 = panel(QStringLiteral("Panel3"), merkez, 27);
    dikey->addWidget(Panel3);
    Panel5 = panel(QStringLiteral("Panel5"), merkez, 125);
    dikey->addWidget(Panel5);
}

void TForm1::sekmeleriKur()
{
    // The parent is the central widget, so cerceveKur must have set that widget before this runs.
    // The caller adds the control to the layout.
    sPageControl1 = new shell::TsPageControl(centralWidget());
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    struct Sekme {
        const char *ad;
        QString baslik;
        int simge;
        shell::TsTabSheet **alan;
    };
    // This list gives the on-screen tab order. The third field is the sekmeSimgesi index, not the
    // position, and the captions keep their "\r\n" as given.
    const Sekme sekmeler[] = {
        {"sstoklistesi", QStringLiteral("Stok\r\nListesi"), 0, &sstoklistesi},
        {"ssepet", QStringLiteral("Sepet"), 8, &ssepet},
        {"sonceki", QStringLiteral("Sipariş\r\nDurumları"), 2, &sonceki},
        {"sccariekstre", QStringLiteral("Cari Ekstre"), 1, &sccariekstre},
        {"syeniler", QStringLiteral("Yeni\r\nStoklar"), 10, &syeniler},
        {"skampanyali", QStringLiteral("Kampanyalı"), 6, &skampanyali},
        {"sTabSheetduyuru", QStringLiteral("Duyurular"), 5, &sTabSheetduyuru},
        {"sTabbakiyeler", QStringLiteral("Bakiyeler"), 7, &sTabbakiyeler},
        {"sTabSheet2", QStringLiteral("Orjinal\r\nFiyatlar"), 13, &sTabSheet2},
        {"sanalcart", QStringLiteral("Sanal Pos"), 11, &sanalcart},
    };
    // Each created page is stored through its member pointer, so the named tab members are valid
    // only after this loop.
    for (const Sekme &s : sekmeler)
        *s.alan = sPageControl1->sayfaEkle(QString::fromLatin1(s.ad), s.baslik, sekmeSimgesi(s.simge));
    sPageControl1->setCurrentIndex(0);
}

void TForm1::FormCreate()
{
    shell::TemaUygula(qApp);
    // The start-up state is reset so AcilisGoster shows nothing until the task reports a count.
    _acilisadet = 0;
    _acilisgoruldu = false;
    shell::setMesajYaziBoyutu(15);
    // The application name doubles as the task-bar title; the display name is
    // left unset because the platform would append it to every window caption.
    QCoreApplication::setApplicationName(kUygulamaBasligi);
    setWindowTitle(kPencereBasligi);
    // The rates start at 1.0 until the start-up task reports the server's values through
    // kurlariYaz.
    _USDKUR = 1.0;
    _EURKUR = 1.0;

    // The session is overwritten with a default record before the identity fields are set, so
    // nothing of an earlier session remains.
    sbilgi.Kopyala(TSonucBilgisi{});
    sbilgi.setBilgiSayarAdi(identity::BilgisayarAdiAl());
    sbilgi.setBilgisayarKullanici(identity::KullaniciAdiAl());
    sbilgi.setIcip(identity::IcIpAl());
    sbilgi.setBILGISAYARID(identity::BilgisayarIdAl());

    // The constructor's localhost values are replaced with the connection's portal address, and
    // bagc is pointed at it.
    portalHost = varo::Connection::portalHost();
    portalPort = varo::Connection::portalPort();
    bagc.HostName = portalHost;
    bagc.Port = portalPort;
    // The same site the web feature opens, a demo setup's included.
    websitesi1->setText(qEnvironmentVariable("VARO_WEB_SITE", QStringLiteral(VARO_WEB_SITE)));

    // Login comes before the start-up task because the task copies the session. A refused login
    // ends the process inside GirisYap.
    GirisYap();
    baslangicGoreviniBaslat();
}

void TForm1::GirisYap()
{
#ifndef VARO_SKIP_LOGIN
    // Builds with VARO_SKIP_LOGIN skip the dialog but still apply the customer settings of
    // whatever the session holds.
    if (!form1Kancalari().girisDialogu(*this)) {
        shell::SureciSonlandir(0);
        return;
    }
#endif
    musteriAyariUygula(musteriAyariHesapla(sbilgi.MusteriTipi(), sbilgi.carikod()));
}

void TForm1::musteriAyariUygula(const MusteriAyari &a)
{
    // This only shows or hides things and never undoes an earlier call. A later call for a
    // representative-free customer leaves the button visible.
    if (a.temsilciGorunumu)
        musteritus->setVisible(true);
    if (a.kampanyaGizli)
        sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), false);
    form1Kancalari().kolonAyarla(*this, a);
}

void TForm1::baslangicGoreviniBaslat()
{
    // The server side comes from the hook. The header is copied from the session here on the UI
    // thread, and the task gets this window both as its interface and as its guard.
    std::shared_ptr<AcilisSunucusu> sunucu = form1Kancalari().acilisSunucusu(*this);
    const BaslikBilgisi baslik{sbilgi.ADI(), sbilgi.CariAdi(), sbilgi.SaticiAdi(), sbilgi.SaticiTelefon(), sbilgi.SaticiMail()};
    auto gorev = std::make_shared<AcilisGorevi>(baslik, std::move(sunucu), static_cast<AcilisArayuzu *>(this), this);
    // The task body runs through shell::Async. The continuation is tied to this window, and it
    // reads the count the task left behind; capturing gorev keeps the task alive until then.
    shell::Async([gorev] { gorev->calistir(); })
        .Await(
            [this, gorev] {
                _acilisadet = gorev->acilisAdet();
                AcilisGoster();
            },
            this);
}

void TForm1::AcilisGoster()
{
    if (_acilisgoruldu || _acilisadet == 0)
        return;
    // An empty optional from the hook means no action is taken after the ad.
    const std::optional<QString> arama = kancalar.acilisReklami(*this);
    if (!arama)
        return;
    // Two marker strings pick a tab, and any other text is a stock search. The campaign tab is
    // opened only while it is visible.
    if (*arama == QLatin1String("#KAMPANYA#")) {
        if (sPageControl1->isTabVisible(sPageControl1->indexOf(skampanyali)))  // hidden from type 4
            sPageControl1->setActivePage(skampanyali);
    }
    else if (*arama == QStringLiteral("#YENİ#"))
        sPageControl1->setActivePage(syeniler);
    else
        kancalar.stokAra(*this, *arama);
}

void TForm1::CariSecimiAc()
{
    // The hook changes the session's customer. The header, the change notice and the badges are
    // then rebuilt from the updated session.
    kancalar.cariSecimi(*this);
    const BaslikBilgisi b{sbilgi.ADI(), sbilgi.CariAdi(), sbilgi.SaticiAdi(), sbilgi.SaticiTelefon(), sbilgi.SaticiMail()};
    baslikYaz(b.ADI, b.CariAdi, saticiSatiri(b));
    cariDegistiBildir();
    rozetleriYenile();
}

void TForm1::rozetleriYenile()
{
    // The badges the start-up task set counted the previous customer's
    // lines, new and campaign items and balances.
    auto gorev = std::make_shared<AcilisGorevi>(BaslikBilgisi{}, form1Kancalari().acilisSunucusu(*this),
                                                static_cast<AcilisArayuzu *>(this), this);
    // Only the badge step runs, with an empty header, and no continuation is given.
    shell::Async([gorev] { gorev->BalonlariAl(); }).Await({}, this);
}

void TForm1::G1Click() { close(); }

bool TForm1::FormCloseQuery()
{
    if (shell::MesajKutusu(kCikisSorusu, shell::mtConfirmation, {shell::mbYes, shell::mbNo}, shell::mbYes)
        != shell::mrYes)
        return false;
    // Answering Yes ends the process right here with exit code 0, before the close event is
    // accepted.
    shell::SureciSonlandir(0);
    return true;
}

void TForm1::closeEvent(QCloseEvent *e)
{
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

void TForm1::baslikYaz(const QString &kullanici, const QString &cari, const QString &satici)
{
    kullanicilbl->setText(kullanici);
    cariadilbl->setText(cari);
    saticilbl->setText(satici);
}

void TForm1::kayanYaziYukle(const QString &metin)
{
    if (kancalar.kayanYaziYukle) {
        (*kancalar.kayanYaziYukle)(*this, metin);
        return;
    }
    // Until the ticker is installed the text stands still in its panel.
    if (!m_kayanYedek) {
        m_kayanYedek = new QLabel(Panel5);
        m_kayanYedek->setObjectName(QStringLiteral("kayanyaziYedek"));
        m_kayanYedek->setTextFormat(Qt::RichText);
        // Panel5 gets no layout in cerceveKur, so one is created on first use unless a feature
        // already set one.
        QLayout *l = Panel5->layout() ? Panel5->layout() : new QHBoxLayout(Panel5);
        l->addWidget(m_kayanYedek);
    }
    m_kayanYedek->setText(metin);
}

void TForm1::bannerYukle(const QByteArray &resim) { RxGIFAnimator1->resimYukle(resim); }

void TForm1::rozetYaz(const QString &sayfa, int deger)
{
    // An unknown page name is ignored.
    if (shell::TsTabSheet *s = sPageControl1->sayfa(sayfa))
        s->setBagTag(deger);
}

void TForm1::kurlariYaz(double usd, double eur, const QString &metin)
{
    _USDKUR = usd;
    _EURKUR = eur;
    kurlar->setText(metin);
}

} // namespace varo::mainwindow
