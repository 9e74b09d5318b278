/*
 * Builds the order balance window, its quantity and price dialogs, the all-orders window and a tab
 * that embeds the balance window. Tbakiyesiparisler loads rows through GecmisSunucusu callbacks
 * into its own data set, which its grid shows through a data source. Focusing a row fetches that
 * order's footer details. The context menu deletes the focused line or changes its quantity or
 * price, and each successful change is followed by a reload. The bagim and bilgi pointers must be
 * set before kullaniciKurallari and the loads; each way-in function does that before running the
 * window.
 */
#include "history/bakiyesiparisler.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "grid/gridview.h"
#include "grid/imagelist.h"
#include "grid/xlsxexport.h"
#include "history/izgaraortak.h"
#include "history/siparisdip.h"
#include "protocol/dataset.h"
#include "protocol/numberformat.h"
#include "server/connection.h"

#include <QDoubleSpinBox>
#include <tuple>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace varo::gecmis {

namespace {

// Shorthand for col() taking UTF-8 literals: the caption defaults to empty and the tag to 1.
GridColumn k(const char *alan, const char *baslik = "", int tag = 1)
{
    return col(QString::fromUtf8(alan), QString::fromUtf8(baslik), tag);
}

// The balance grid's columns; the all-orders view shows OEMNO and calls
// FINISHKOD "FinishKod".
QList<GridColumn> bakiyeKolonlari(bool tumSiparisler)
{
    // The list order is the initial column order. Columns marked hiddenNotOffered (ILKFIYAT,
    // ELDEKI, ALINANSIPARIS, VERILENSIPARIS and others) can still be shown by kullaniciKurallari
    // through showColumn.
    QList<GridColumn> c = {
        k("VERILISTARIHI", "Sipariş Tarihi", 1),
        k("SIRANO", "", 0).hiddenNotOffered(),
        k("SIPARISNO", "Sipariş No", 0).hiddenNotOffered(),
        k("TARIH", "Tarih", 1).hidden(),
        k("AKTAR", "", 0).hiddenNotOffered(),
        k("STOKNO", "", 0).hiddenNotOffered(),
        k("BARKOD", "Barkod", 2),
        k("FINISHKOD", tumSiparisler ? "FinishKod" : "Kod", 2),
        tumSiparisler ? k("OEMNO", "OEMNo", 2) : k("OEMNO", "OEMNo", 2).hidden(),
        k("STOKADI", "Stok Açıklama", 3),
        k("MIKTAR", "Miktar").right(),
        k("BIRIMFIYAT", "Birim Fiyat").right(),
        k("ILKFIYAT", "İlk Fiyat").right().hiddenNotOffered(),
        k("TUTAR", "Tutar").right(),
        k("INDIRIMORANI1", "İn.Oranı%").right(),
        k("INDIRIMORANI2").hiddenNotOffered(),
        k("INDIRIMORANI3").hiddenNotOffered(),
        k("INDIRIMTUTAR", "İndirim Tutar").right().hiddenNotOffered(),
        k("NETBIRIMFIYAT", "Net Fiyat").right(),
        k("KDV").captionFromField().right(),
        k("VERGITUTARI", "Vergi Tutarı").right(),
        k("NETTUTAR", "Net Tutar").right(),
        k("KUR", "Kur").hidden(),
    };
    // Caption-less fields declared only so the grid knows them; they start out of view.
    for (const char *f : {"KURTL", "VERENIDNO", "TESLIMID", "KARGOID", "IDNO", "VERENSIRANO"})
        c << k(f).hiddenNotOffered();
    c << k("SAAT", "Saat").hidden() << k("ACIKLAMA", "Açıklama").hidden() << k("VEREN", "Veren")
      << k("CARIKOD", "Cari Kod").hiddenNotOffered() << k("CARIADI", "Cari Adı").hiddenNotOffered();
    for (const char *f : {"OEM1", "OEM3", "OEM2", "OEM4", "DIGERADI", "DPKOD", "PKOD"})
        c << k(f).captionFromField().hidden();
    c << k("STOK_STOKNO").hiddenNotOffered() << k("URETICIKODU").hiddenNotOffered() << k("MARKA", "Marka").hidden()
      << k("MODEL", "Model").hidden() << k("ANAGRUP", "Ana Grup").hidden() << k("OZELKOD", "Özel Kod").hidden()
      << k("TESLIM", "", 0).hiddenNotOffered() << k("KARGO", "", 0).hiddenNotOffered()
      << k("TESLIMEDILEN", "Teslim Edilen").right() << k("KALAN", "Kalan Bakiye").right()
      << k("STOKHAR_NO", "", 0).hiddenNotOffered() << k("ELDEKI", "Eldeki").right().hiddenNotOffered()
      << k("DURUM", "Durum").iconCell(&stateImages(), stockStateIcons()).centred()
      << k("ALINANSIPARIS", "Alınan Sipariş").right().hiddenNotOffered()
      << k("VERILENSIPARIS", "Verilen Sipariş").right().hiddenNotOffered();
    return c;
}

void bakiyeIzgarasi(GridView *g)
{
    // Uses the common list setup with 40 px data rows. The footer counts rows under the order date
    // and sums the quantity and the remaining balance.
    listeIzgarasiAyarla(g, 40);
    g->setSummaries({{QStringLiteral("VERILISTARIHI"), SummaryKind::Count},
                     {QStringLiteral("MIKTAR"), SummaryKind::Sum},
                     {QStringLiteral("KALAN"), SummaryKind::Sum}});
}

// "Durum Açıklaması:" and the state icons with their texts.
QWidget *durumAciklamasi(QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(4, 0, 4, 0);
    l->addWidget(new QLabel(QStringLiteral("Durum Açıklaması:"), w));
    // Each pair is an index into stateImages and its legend text, shown in this order beside the
    // icon.
    const std::pair<int, const char *> ogeler[] = {{0, " Stok mevcut  "},       {8, " Telefon Açınız  "},
                                                   {2, " Yolda  "},             {5, " Tedarik Sürecinde "},
                                                   {1, " Özel Sipariş  "},      {4, " Yok  "}};
    for (auto [simge, yazi] : ogeler) {
        auto *r = new QLabel(w);
        r->setPixmap(stateImages().image(simge));
        l->addWidget(r);
        l->addWidget(new QLabel(QString::fromUtf8(yazi), w));
    }
    l->addStretch();
    return w;
}

// Prints in the Turkish locale with up to 15 significant digits and no trailing zeros: 12.5 gives
// "12,5" and 3 gives "3".
QString genelSayi(double v)
{
    return turkishLocale().toString(v, 'g', 15);
}

}  // namespace

// ---- quantity dialog ----

Tbakiyedegistir::Tbakiyedegistir(QWidget *parent) : QDialog(parent)
{
    // A tool window listing the line's details as read-only labels, with a spin box for the new
    // balance limited to 1 through 1000 and starting at 1.
    setObjectName(QStringLiteral("Tbakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    setWindowFlag(Qt::Tool);
    auto *g = new QGridLayout(this);
    int r = 0;
    // Puts a caption label in column 0 and the widget in column 1 of the next grid row, then
    // advances r.
    auto satir = [&](const char *baslik, QWidget *w) {
        g->addWidget(new QLabel(QString::fromUtf8(baslik), this), r, 0);
        g->addWidget(w, r++, 1);
    };
    satir("Barkod:", barkod = degerEtiketi("barkod", this));
    satir("Açıklama:", adi = degerEtiketi("adi", this));
    satir("Finish Kod:", finishkod = degerEtiketi("finishkod", this));
    satir("Marka:", marka = degerEtiketi("marka", this));
    satir("Model:", model = degerEtiketi("model", this));
    satir("Alınan sipariş:", alinansiparis = degerEtiketi("alinansiparis", this));
    satir("Teslim Edilen:", teslimedilen = degerEtiketi("teslimedilen", this));
    satir("Elimizde:", elimizde = degerEtiketi("elimizde", this));
    satir("Eski bakiye:", eskibakiye = degerEtiketi("eskibakiye", this));
    adet = new QSpinBox(this);
    adet->setObjectName(QStringLiteral("adet"));
    adet->setRange(1, 1000);
    adet->setValue(1);
    // The filter lets Enter in the spin box accept the dialog directly.
    adet->installEventFilter(this);
    satir("Yeni bakiye:", adet);
    auto *d = new QHBoxLayout;
    d->addStretch();
    degistir = new QPushButton(QStringLiteral("Değiştir"), this);
    degistir->setObjectName(QStringLiteral("degistir"));
    vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    vazgec->setObjectName(QStringLiteral("vazgec"));
    // With autoDefault off, neither button becomes the default on focus, so Enter is left to
    // eventFilter rather than clicking a button.
    degistir->setAutoDefault(false);
    vazgec->setAutoDefault(false);
    d->addWidget(degistir);
    d->addWidget(vazgec);
    g->addLayout(d, r, 0, 1, 2);
    connect(degistir, &QPushButton::clicked, this, &QDialog::accept);
    connect(vazgec, &QPushButton::clicked, this, &QDialog::reject);
    resize(545, 320);
    adet->setFocus();
}

bool Tbakiyedegistir::eventFilter(QObject *o, QEvent *e)
{
    // Return or Enter accepts only when the value is positive, and is always consumed so the spin
    // box never handles it itself.
    if (o == adet && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (adet->value() > 0)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- price dialog ----

Tfiyatdegistir::Tfiyatdegistir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setWindowFlag(Qt::Tool);
    auto *g = new QGridLayout(this);
    // Builds a money spin box: Turkish locale, two decimals, digit grouping, a " TL" suffix and no
    // arrows. The filter recalculates the net labels on each key release.
    auto para = [this](const char *ad, double enCok) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(ad));
        s->setLocale(turkishLocale());
        s->setDecimals(2);
        s->setRange(0, enCok);
        s->setGroupSeparatorShown(true);
        s->setSuffix(QStringLiteral(" TL"));
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->installEventFilter(this);
        return s;
    };
    // The price may go up to 1e9 and the discount rate up to 100.
    _fiyat = para("_fiyat", 1e9);
    _iskonto = para("_iskonto", 100);
    LBLNET = degerEtiketi("LBLNET", this);
    LABELKDV = degerEtiketi("LABELKDV", this);
    LBLNET->setText(QStringLiteral("Net Fiyat:"));
    LABELKDV->setText(QStringLiteral("Net Fiyat:"));
    g->addWidget(new QLabel(QStringLiteral("Fiyat:"), this), 0, 0);
    g->addWidget(_fiyat, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("İndirim Oranı %:"), this), 1, 0);
    g->addWidget(_iskonto, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Net Fiyat:"), this), 2, 0);
    g->addWidget(LBLNET, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("KDV Dahil Fiyat:"), this), 3, 0);
    g->addWidget(LABELKDV, 3, 1);
    auto *d = new QHBoxLayout;
    d->addStretch();
    degistir = new QPushButton(QStringLiteral("Değiştir"), this);
    degistir->setObjectName(QStringLiteral("degistir"));
    vazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    vazgec->setObjectName(QStringLiteral("vazgec"));
    d->addWidget(degistir);
    d->addWidget(vazgec);
    g->addLayout(d, 4, 0, 1, 2);
    connect(degistir, &QPushButton::clicked, this, &QDialog::accept);
    connect(vazgec, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfiyatdegistir::NetFiyatHesapla()
{
    // What is typed counts, also before the edit gives it up; an unreadable
    // text counts as 0.
    auto oku = [](QDoubleSpinBox *s) {
        // cleanText drops the suffix. The text is parsed in the Turkish locale, so "1.234,50"
        // reads as 1234.5, even before the spin box commits it as its value.
        QString t = s->cleanText();
        bool ok = false;
        const double v = turkishLocale().toDouble(t, &ok);
        return ok ? v : 0.0;
    };
    // The shared calculation gives both the net price and the price with VAT, and each is shown in
    // its label.
    const NetFiyat n = gecmis::NetFiyatHesapla(oku(_fiyat), oku(_iskonto));
    LBLNET->setText(genelToplamYazisi(n.net));
    LABELKDV->setText(genelToplamYazisi(n.kdvDahil));
}

bool Tfiyatdegistir::eventFilter(QObject *o, QEvent *e)
{
    if ((o == _fiyat || o == _iskonto) && e->type() == QEvent::KeyRelease)
        NetFiyatHesapla();
    return QDialog::eventFilter(o, e);
}

// ---- balance window ----

Tbakiyesiparisler::Tbakiyesiparisler(const GecmisSunucusu &sunucu, QWidget *parent)
    : QDialog(parent), m_sunucu(sunucu)
{
    setObjectName(QStringLiteral("Tbakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    // The data set and its data source are children of the dialog and go with it.
    bakiyesepet = new DataSet(this);
    bakiyesepet->setObjectName(QStringLiteral("bakiyesepet"));
    bakiyeDataSource1 = new DataSource(bakiyesepet, this);
    bakiyeDataSource1->setObjectName(QStringLiteral("bakiyeDataSource1"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new GridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(bakiyeKolonlari(false));
    bakiyeIzgarasi(cxGridDBTableView1);
    // The grid is bound to the window's own data set, which BakiyeAlalim refills in place.
    cxGridDBTableView1->setDataSource(bakiyeDataSource1);
    l->addWidget(cxGridDBTableView1, 1);
    l->addWidget(durumAciklamasi(this));
    dip = new SiparisDipPaneli(this);
    l->addWidget(dip);
    // The save and close buttons go into the footer panel's button area; save exports the grid
    // through Button2Click.
    std::tie(Button2, Kapat) = kaydetKapatDugmeleri(this, dip->dugmeler, [this] { Button2Click(); });
    Button2->setAutoDefault(false);
    Kapat->setAutoDefault(false);

    // F1 (price change) starts hidden and only kullaniciKurallari makes it visible, for customer
    // type 2.
    PopupMenu1 = new QMenu(cxGridDBTableView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyeyi Sil"), this, &Tbakiyesiparisler::B1Click);
    B1->setObjectName(QStringLiteral("B1"));
    PopupMenu1->addSeparator();
    B2 = PopupMenu1->addAction(QStringLiteral("Bakiye Değiştir"), this, &Tbakiyesiparisler::B2Click);
    B2->setObjectName(QStringLiteral("B2"));
    PopupMenu1->addSeparator();
    F1 = PopupMenu1->addAction(QStringLiteral("Fiyat Değiştir"), this, &Tbakiyesiparisler::F1Click);
    F1->setObjectName(QStringLiteral("F1"));
    F1->setVisible(false);
    cxGridDBTableView1->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridDBTableView1->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // For a scroll area, the requested position is in viewport coordinates, so it is mapped to
        // global through the viewport.
        PopupMenu1->popup(cxGridDBTableView1->table()->viewport()->mapToGlobal(p));
    });
    // focusedRecordChanged carries a data set row; odakDegisti uses it to load that order's
    // footer.
    connect(cxGridDBTableView1, &GridView::focusedRecordChanged, this, &Tbakiyesiparisler::odakDegisti);
    // Each grid resize reapplies the width rule against the current primary screen width.
    connect(cxGridDBTableView1, &GridView::resized, this, [this] { BakiyeKolonGenislikleri(); });

    // The modal steps are kept in members so they can be replaced; by default they run the dialogs
    // with exec and show a message box.
    adetDialogu = [](Tbakiyedegistir &d) { return d.exec(); };
    fiyatDialogu = [](Tfiyatdegistir &d) { return d.exec(); };
    duzBilgi = [this](const QString &baslik, const QString &metin) { QMessageBox::information(this, baslik, metin); };
}

Tbakiyesiparisler::~Tbakiyesiparisler()
{
    // The grid and its table go with QWidget's children, after this part of
    // the dialog is gone: the focus change their going reports must not reach it.
    disconnect(cxGridDBTableView1, nullptr, this, nullptr);
}

template <class F>
void Tbakiyesiparisler::hataylaCalis(F &&is)
{
    // Nothing here catches a server error on purpose: it goes to the general
    // error box and the window stays usable for the next try.
    try {
        // Returns normally after any exception, so callers that need to know whether the work
        // succeeded set a flag inside the lambda, as satirDegistir does.
        is();
    } catch (...) {
        shell::GenelHataGoster(std::current_exception());
    }
}

void Tbakiyesiparisler::kullaniciKurallari(BakiyeAcan acan)
{
    // With no session, tip is 0. For example, type 2 opened from the stock list shows ILKFIYAT, F1
    // and ELDEKI but not the ordered and given columns. Type 0 opened from customer selection
    // shows ELDEKI, ALINANSIPARIS and VERILENSIPARIS. Type 3 hides DURUM unless opened from
    // customer selection.
    const int tip = bilgi ? bilgi->MusteriTipi() : 0;
    GridView *g = cxGridDBTableView1;
    if (tip == 2) {
        g->showColumn(QStringLiteral("ILKFIYAT"), true);
        F1->setVisible(true);
    }
    const bool temsilci = tip == 1 || tip == 2;
    if (acan == BakiyeAcan::CariSecimi || temsilci) {
        g->showColumn(QStringLiteral("ELDEKI"), true);
        if (acan != BakiyeAcan::StokListesi) {
            g->showColumn(QStringLiteral("ALINANSIPARIS"), true);
            g->showColumn(QStringLiteral("VERILENSIPARIS"), true);
        }
    }
    if (tip == 3 && acan != BakiyeAcan::CariSecimi)
        g->showColumn(QStringLiteral("DURUM"), false);
}

void Tbakiyesiparisler::BakiyeAlalim()
{
    hataylaCalis([this] {
        if (!bagim || !m_sunucu.bakiyelerVer)
            throw std::runtime_error("Bakiyeler bu pencereden alınamıyor");
        // The rows arrive in a local set, so a fetch that throws leaves bakiyesepet with its
        // previous rows. Money formats are applied after each copy.
        DataSet gelen;
        m_sunucu.bakiyelerVer(*bagim, bilgi ? bilgi->CARINO() : 0, gelen);
        bakiyesepet->disableControls();
        bakiyesepet->copyFrom(gelen);
        shell::ParaFormatiUygula(bakiyesepet);
        bakiyesepet->enableControls();
    });
    // Totals are recomputed even when the fetch failed, from whatever rows the set holds.
    ToplamlariHesapla();
}

void Tbakiyesiparisler::Goster() { setGeometry(dialogYeri(50)); }

void Tbakiyesiparisler::DipAyrintiAl(int idno)
{
    // An order the server has no footer for shows an empty footer.
    asagi = TSiparisDipAyrinti();
    // Reset first, so a missing connection, a failed call or an empty answer leaves an empty
    // footer instead of the previous order's details.
    hataylaCalis([&] {
        if (!bagim || !m_sunucu.siparisAytintisiDip)
            return;
        std::optional<TSiparisDipAyrinti> d;
        // Details are copied only when the call reports success and actually returned a value.
        if (m_sunucu.siparisAytintisiDip(*bagim, 0, idno, d) && d)
            asagi.Kopyala(*d);
    });
}

void Tbakiyesiparisler::ToplamlariHesapla()
{
    // Totals come from every record in the data set, not only the rows the grid's filters leave
    // visible.
    m_toplamlar = gecmis::ToplamlariHesapla(*bakiyesepet);
    dip->toplamlariGoster(m_toplamlar);
    AltBilgiGoster();
}

void Tbakiyesiparisler::AltBilgiGoster()
{
    // The seller note is cleared on asagi itself for customer types that saticiNotuGizli selects,
    // so it stays cleared until the next fetch.
    if (saticiNotuGizli(bilgi ? bilgi->MusteriTipi() : 0))
        asagi.setSaticiNotu(QString());
    dip->siparisBilgisiGoster(asagi);
}

void Tbakiyesiparisler::odakDegisti(int satir)
{
    // A negative row means nothing is focused; the footer then keeps what it showed.
    if (satir < 0)
        return;
    // IDNO is read straight from the data set by data row, since the grid declares it without a
    // visible caption.
    const Field *f = bakiyesepet->findField(QStringLiteral("IDNO"));
    if (!f || satir >= bakiyesepet->recordCount())
        return;
    DipAyrintiAl(int(f->intAt(satir)));
    AltBilgiGoster();
}

void Tbakiyesiparisler::BakiyeKolonGenislikleri(int ekranGenisligi)
{
    // -1 means the primary screen's width, or 1920 when there is no screen.
    if (ekranGenisligi < 0) {
        const QScreen *e = QGuiApplication::primaryScreen();
        ekranGenisligi = e ? e->geometry().width() : 1920;
    }
    cxGridDBTableView1->applyWidthRule(ColumnWidthRule::bestFitOnSmallScreens(30), ekranGenisligi);
}

namespace {

// Collects the focused line's keys and quantities. With no focused record or a missing field, the
// invalid values convert to 0 or an empty string.
BakiyeArgumanlari odaktakiSatir(const GridView &g)
{
    BakiyeArgumanlari a;
    a.stokno = g.focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
    a.sepetsirano = g.focusedValue(QStringLiteral("SIRANO")).toInt();
    a.siparissirano = g.focusedValue(QStringLiteral("STOKHAR_NO")).toInt();
    a.Adet = g.focusedValue(QStringLiteral("MIKTAR")).toDouble();
    a.Bakiye = g.focusedValue(QStringLiteral("KALAN")).toDouble();
    a.barkod = g.focusedValue(QStringLiteral("BARKOD")).toString();
    return a;
}

}  // namespace

// The line is read before the question, and the question defaults to No. Deletion and reload run
// in one guarded block, so the list reloads only after the server call returns.
void Tbakiyesiparisler::B1Click()
{
    if (!cxGridDBTableView1->hasFocusedRecord())
        return;
    const BakiyeArgumanlari a = odaktakiSatir(*cxGridDBTableView1);
    if (shell::Sor(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), shell::mbNo) != shell::mrYes)
        return;
    hataylaCalis([&] {
        TSonucBilgisi k;
        if (bilgi)
            k.Kopyala(*bilgi);
        if (!bagim || !m_sunucu.bakiyeDuzenle)
            throw std::runtime_error("Bakiye bu pencereden silinemiyor");
        m_sunucu.bakiyeDuzenle(*bagim, k, a);
        BakiyeAlalim();
    });
}

// Passes a copy of the session, never the caller's object. tamam becomes true only when the server
// call returns without throwing. The reload then runs outside the guard, and the result tells the
// caller whether to confirm.
bool Tbakiyesiparisler::satirDegistir(const GecmisSunucusu::BakiyeDegisikligi &degistir, const BakiyeArgumanlari &a,
                                      const QString &yoksa)
{
    bool tamam = false;
    hataylaCalis([&] {
        TSonucBilgisi k;
        if (bilgi)
            k.Kopyala(*bilgi);
        if (!bagim || !degistir)
            throw std::runtime_error(yoksa.toStdString());
        degistir(*bagim, k, a);
        tamam = true;
    });
    if (tamam)
        BakiyeAlalim();
    return tamam;
}

void Tbakiyesiparisler::B2Click()
{
    GridView *g = cxGridDBTableView1;
    if (!g->hasFocusedRecord())
        return;
    BakiyeArgumanlari a = odaktakiSatir(*g);
    auto yazi = [g](const char *alan) { return g->focusedValue(QLatin1String(alan)).toString(); };
    const double teslim = g->focusedValue(QStringLiteral("TESLIMEDILEN")).toDouble();
    // Unlike deletion, this question defaults to Yes.
    if (shell::Sor(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), shell::mbYes) != shell::mrYes)
        return;
    Tbakiyedegistir d(this);
    d.barkod->setText(a.barkod);
    // The line's own description; an order line without one shows the item's.
    const QString aciklama = yazi("ACIKLAMA");
    // A description made only of spaces counts as empty.
    d.adi->setText(aciklama.trimmed().isEmpty() ? yazi("STOKADI") : aciklama);
    d.finishkod->setText(yazi("FINISHKOD"));
    d.marka->setText(yazi("MARKA"));
    d.model->setText(yazi("MODEL"));
    d.alinansiparis->setText(genelSayi(a.Adet));
    d.teslimedilen->setText(genelSayi(teslim));
    d.eskibakiye->setText(genelSayi(a.Bakiye));
    d.elimizde->setText(g->focusedValue(QStringLiteral("ELDEKI")).toString());
    // Only the value label is hidden for customer type 0; its "Elimizde:" caption stays.
    if (bilgi && bilgi->MusteriTipi() == 0)
        d.elimizde->setVisible(false);
    if (adetDialogu(d) != QDialog::Accepted)
        return;
    // The new figure becomes both the quantity and the balance sent to the server.
    a.Adet = d.adet->value();
    a.Bakiye = d.adet->value();
    if (!satirDegistir(m_sunucu.bakiyeDegistir, a, QStringLiteral("Bakiye bu pencereden değiştirilemiyor")))
        return;
    shell::Bildir(QStringLiteral("Bakiye Değiştirildi !"), shell::mtInformation);
}

void Tbakiyesiparisler::F1Click()
{
    GridView *g = cxGridDBTableView1;
    if (!g->hasFocusedRecord() || !F1->isVisible())
        return;
    BakiyeArgumanlari a = odaktakiSatir(*g);
    // For a price change, stokno is sent as 0 and the balance is set to the ordered quantity.
    a.stokno = 0;
    a.Bakiye = a.Adet;
    Tfiyatdegistir d(this);
    // setValue clamps into the spin box ranges, so a price above 1e9 or a rate above 100 opens
    // clamped.
    d._fiyat->setValue(g->focusedValue(QStringLiteral("BIRIMFIYAT")).toDouble());
    d._iskonto->setValue(g->focusedValue(QStringLiteral("INDIRIMORANI1")).toDouble());
    if (fiyatDialogu(d) != QDialog::Accepted)
        return;
    a.fiyat = d._fiyat->value();
    a.ind = d._iskonto->value();
    if (!satirDegistir(m_sunucu.bakiyeFiyatDegistir, a, QStringLiteral("Fiyat bu pencereden değiştirilemiyor")))
        return;
    duzBilgi(QStringLiteral("Bilgi"), QStringLiteral("Fiyat Değiştirildi !"));
}

void Tbakiyesiparisler::Button2Click() { disaAktar(this, *cxGridDBTableView1); }

// ---- all orders ----

Ttumsiparisler::Ttumsiparisler(const GecmisSunucusu &sunucu, QWidget *parent) : QDialog(parent), m_sunucu(sunucu)
{
    // The same grid with the all-orders columns and automatic column widths, but no footer panel,
    // state legend or context menu.
    setObjectName(QStringLiteral("Ttumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    bakiyesepet = new DataSet(this);
    bakiyesepet->setObjectName(QStringLiteral("bakiyesepet"));
    bakiyeDataSource1 = new DataSource(bakiyesepet, this);
    auto *l = new QVBoxLayout(this);
    cxGridDBTableView1 = new GridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(bakiyeKolonlari(true));
    bakiyeIzgarasi(cxGridDBTableView1);
    cxGridDBTableView1->setColumnAutoWidth(true);
    cxGridDBTableView1->setDataSource(bakiyeDataSource1);
    l->addWidget(cxGridDBTableView1, 1);
    auto *d = new QHBoxLayout;
    d->addStretch();
    std::tie(Button2, Kapat) = kaydetKapatDugmeleri(this, d, [this] { Button2Click(); });
    l->addLayout(d);
}

Ttumsiparisler::~Ttumsiparisler() = default;

// A reduced rule set: ELDEKI is shown for types 1 and 2, and DURUM is hidden for type 3.
void Ttumsiparisler::kullaniciKurallari()
{
    const int tip = bilgi ? bilgi->MusteriTipi() : 0;
    if (tip == 1 || tip == 2)
        cxGridDBTableView1->showColumn(QStringLiteral("ELDEKI"), true);
    if (tip == 3)
        cxGridDBTableView1->showColumn(QStringLiteral("DURUM"), false);
}

// Loads like BakiyeAlalim, with its own catch, filtered by stokno, and computes no totals.
void Ttumsiparisler::Getir()
{
    try {
        if (!bagim || !m_sunucu.tumSiparislerVer)
            throw std::runtime_error("Siparişler bu pencereden alınamıyor");
        DataSet gelen;
        m_sunucu.tumSiparislerVer(*bagim, bilgi ? bilgi->CARINO() : 0, stokno, gelen);
        bakiyesepet->disableControls();
        bakiyesepet->copyFrom(gelen);
        shell::ParaFormatiUygula(bakiyesepet);
        bakiyesepet->enableControls();
    } catch (...) {
        shell::GenelHataGoster(std::current_exception());
    }
}

void Ttumsiparisler::Goster() { setGeometry(dialogYeri(50)); }

void Ttumsiparisler::Button2Click() { disaAktar(this, *cxGridDBTableView1); }

// ---- ways in ----

void SiparisBakiyeleriAc(QWidget *sahip, Connection &bagc, TSonucBilgisi &sbilgi, const GecmisSunucusu &sunucu)
{
    // The pointers are set before the rules and the load, because both read them. The window lives
    // on the stack and is destroyed when exec returns.
    Tbakiyesiparisler w(sunucu, sahip);
    w.bagim = &bagc;
    w.bilgi = &sbilgi;
    w.kullaniciKurallari(BakiyeAcan::StokListesi);
    w.BakiyeAlalim();
    w.Goster();
    w.exec();
}

void CariBakiyeleriAc(QWidget *sahip, Connection &bagc, TSonucBilgisi &kopya, const GecmisSunucusu &sunucu)
{
    // Opened from customer selection: it is maximized instead of placed through Goster, and it
    // works on the caller's session copy.
    Tbakiyesiparisler w(sunucu, sahip);
    w.bagim = &bagc;
    w.bilgi = &kopya;
    w.kullaniciKurallari(BakiyeAcan::CariSecimi);
    w.BakiyeAlalim();
    w.setWindowState(Qt::WindowMaximized);
    w.exec();
}

void TumSiparisleriAc(QWidget *sahip, const Connection &bagc, TSonucBilgisi &sbilgi, int stokno,
                      const GecmisSunucusu &sunucu)
{
    Ttumsiparisler w(sunucu, sahip);
    w.bilgi = &sbilgi;
    w.stokno = stokno;
    // Unlike the balance window, this one works on a connection from CloneConnection rather than
    // the caller's.
    w.bagim = bagc.CloneConnection();
    w.kullaniciKurallari();
    w.Getir();
    w.Goster();
    w.exec();
}

// ---- the tab ----

BakiyelerSekmesi::BakiyelerSekmesi(shell::TsTabSheet *sayfa, Connection &bagc, TSonucBilgisi &sbilgi,
                                   const GecmisSunucusu &sunucu, QObject *parent)
    : QObject(parent), m_sayfa(sayfa), m_bagc(bagc), m_bilgi(sbilgi), m_sunucu(sunucu)
{
    // The page gets a zero-margin layout only if it has none, so the embedded window fills it.
    if (m_sayfa && !m_sayfa->layout()) {
        auto *l = new QVBoxLayout(m_sayfa);
        l->setContentsMargins(0, 0, 0, 0);
    }
    if (m_sayfa) {
        connect(m_sayfa, &shell::TsTabSheet::OnShow, this, &BakiyelerSekmesi::sTabbakiyelerShow);
        connect(m_sayfa, &shell::TsTabSheet::OnHide, this, &BakiyelerSekmesi::sTabbakiyelerHide);
    }
}

void BakiyelerSekmesi::sTabbakiyelerShow()
{
    // Any earlier window is deleted first, so each showing builds a fresh window with freshly
    // loaded rows.
    if (m_pencere)
        sTabbakiyelerHide();
    auto *w = new Tbakiyesiparisler(m_sunucu, m_sayfa);
    m_pencere = w;
    w->bagim = &m_bagc;
    w->bilgi = &m_bilgi;
    w->kullaniciKurallari(BakiyeAcan::Sekme);
    // Qt::Widget turns the dialog into a plain child of the page; the close button is hidden since
    // the tab closes it.
    w->setWindowFlags(Qt::Widget);
    w->Kapat->hide();
    if (m_sayfa) {
        m_sayfa->layout()->addWidget(w);
        w->setGeometry(0, 0, m_sayfa->width(), m_sayfa->height());
    }
    w->BakiyeAlalim();
    w->show();
}

void BakiyelerSekmesi::sTabbakiyelerHide()
{
    // m_pencere is cleared before the delete; when no window exists, deleting nullptr does
    // nothing.
    Tbakiyesiparisler *w = m_pencere;
    m_pencere = nullptr;
    delete w;
}

}  // namespace varo::gecmis
