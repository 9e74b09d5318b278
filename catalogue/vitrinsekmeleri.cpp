/*
 * Two showcase tabs. UrunVitrini lists new or campaign items from its own DataSet. DuyuruVitrini
 * shows announcement pictures in an unbound grid, and its double click leads to a tab or a search.
 * Each reloads whenever its tab is shown, through vitrinYukle. vitrinYukle holds the one-at-a-time
 * flag, the busy animation and the disabled grid, and runs the callbacks in a fixed order. Callers
 * check their flag and call beginUpdate before vitrinYukle, which ends the update only in its
 * completion. yukle must be set before the tab is first shown.
 */
#include "catalogue/vitrinsekmeleri.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "catalogue/stokkolonlari.h"
#include "catalogue/vitrin.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace varo::katalog {

namespace {

const QString kBaglantiHatasi = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// A null page leaves the widget unplaced; an existing layout is reused.
void sayfayaKoy(QWidget *sayfa, QWidget *w)
{
    if (!sayfa)
        return;
    QLayout *l = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w);
}

// A showcase tab's load: one at a time, the grid disabled and in an update
// with the busy animation shown. `govde` fills the result on the pool; on
// the UI thread `yaz` takes it (only when the load succeeded), `birak` runs
// just before the grid's update ends, `duzenle` once the tab is given back,
// then the failure notice, and last `bitti`.
template <class Sonuc>
void vitrinYukle(QObject *sahip, bool &suruyor, shell::TMesgulAnimasyonu *gif, GridView *izgara,
                 std::function<void(Sonuc &)> govde, std::function<void(Sonuc &)> yaz, std::function<void()> birak,
                 std::function<void()> duzenle, std::function<void(bool hata)> bitti)
{
    // A load already running makes this a no-op; callers check the same flag first, so their
    // beginUpdate is not left unmatched.
    if (suruyor)
        return;
    suruyor = true;
    if (gif)
        gif->show();
    izgara->setEnabled(false);
    // The flag is captured by reference, so it must live as long as sahip, the completion's
    // context object.
    shell::Yukle<Sonuc>(std::move(govde), [&suruyor, gif, izgara, yaz, birak, duzenle,
                                           bitti](Sonuc &sonuc, std::exception_ptr hata) {
        const bool hatali = bool(hata);
        // On failure the previous rows stay in place.
        if (!hatali)
            yaz(sonuc);
        if (birak)
            birak();
        izgara->endUpdate();
        izgara->setEnabled(true);
        if (gif)
            gif->hide();
        // Cleared before duzenle, the notice and bitti, so they may start a new load.
        suruyor = false;
        if (duzenle)
            duzenle();
        if (hatali)
            shell::Bildir(kBaglantiHatasi, shell::mtError);
        bitti(hatali);
    }, sahip);
}

}  // namespace

UrunVitrini::UrunVitrini(Tur tur, shell::TsTabSheet *sayfa, shell::TMesgulAnimasyonu *gif, QObject *parent)
    : QObject(parent), m_sayfa(sayfa), m_gif(gif)
{
    veri = new DataSet(this);
    // tur picks the object names and the column set.
    veri->setObjectName(tur == Yeniler ? QStringLiteral("YENILER") : QStringLiteral("kampstok"));
    kaynak = new DataSource(veri, this);
    kaynak->setObjectName(tur == Yeniler ? QStringLiteral("DataSource_yeniler") : QStringLiteral("kampsource"));
    izgara = new GridView(sayfa);
    izgara->setObjectName(tur == Yeniler ? QStringLiteral("cxGridDBTableView5")
                                         : QStringLiteral("cxGridDBTableViewkampanyali"));
    izgara->setColumns(stokKolonlari(tur == Yeniler ? StokIzgarasi::Yeniler : StokIzgarasi::Kampanya));
    izgara->setSummaries({{QStringLiteral("BARKOD"), SummaryKind::Count}, {QStringLiteral("OEM1"), SummaryKind::Count}});
    listeIzgarasiAyarla(izgara, 50);
    izgara->setDataSource(kaynak);
    sayfayaKoy(sayfa, izgara);
    connect(izgara, &GridView::rowDoubleClicked, this, [this](int) { CiftTiklama(); });
    connect(izgara, &GridView::rowActivated, this, [this](int) { CiftTiklama(); });
    // Refits only when no load is running; the load refits through duzenle once it is done.
    connect(izgara, &GridView::resized, this, [this] {
        if (izgara->isEnabled())
            KolonGenislikleri();
    });
    if (sayfa)
        connect(sayfa, &shell::TsTabSheet::OnShow, this, &UrunVitrini::Yukle);
}

void UrunVitrini::Yukle()
{
    if (m_suruyor)
        return;
    // The grid is detached during the load; the birak callback attaches it again before the update
    // ends.
    izgara->setDataSource(nullptr);
    izgara->beginUpdate();
    vitrinYukle<DataSet>(
        this, m_suruyor, m_gif, izgara, shell::GovdeHazirla(yukle, "no loader"),
        [this](DataSet &sonuc) {
            veri->disableControls();
            veri->copyFrom(sonuc);
            shell::ParaFormatiUygula(veri);
            veri->enableControls();
            if (m_sayfa)
                m_sayfa->setBagTag(veri->recordCount());
        },
        [this] { izgara->setDataSource(kaynak); }, [this] { KolonGenislikleri(); },
        [this](bool hata) { emit yuklendi(hata); });
}

void UrunVitrini::KolonGenislikleri(int ekranGenisligi)
{
    // A negative width means the primary screen's width, or 1920 when there is no screen.
    if (ekranGenisligi < 0) {
        const QScreen *e = QGuiApplication::primaryScreen();
        ekranGenisligi = e ? e->geometry().width() : 1920;
    }
    izgara->applyWidthRule(ColumnWidthRule::bestFitOnSmallScreens(30), ekranGenisligi);
}

void UrunVitrini::CiftTiklama()
{
    if (!izgara->hasFocusedRecord())
        return;
    const int stokno = izgara->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
    // veri is moved onto the row first, so ciftTiklandi can read that record from veri.
    veri->locate(QStringLiteral("STOK_STOKNO"), stokno);
    if (ciftTiklandi)
        ciftTiklandi(stokno);
}

DuyuruVitrini::DuyuruVitrini(shell::TsTabSheet *sayfa, shell::TMesgulAnimasyonu *gif, QObject *parent)
    : QObject(parent), m_sayfa(sayfa), m_gif(gif)
{
    izgara = new GridView(sayfa);
    izgara->setObjectName(QStringLiteral("cxGridduyuruBandedDuyuru"));
    izgara->setColumns({col(QStringLiteral("duyuru")).image().withWidth(605),
                        col(QStringLiteral("baslik")).hiddenNotOffered(),
                        col(QStringLiteral("arama")).hiddenNotOffered()});
    // The grid makes its own data set with these three fields; Yukle writes into it through
    // dataSet().
    izgara->makeUnbound({{QStringLiteral("duyuru"), FieldType::Blob},
                         {QStringLiteral("baslik"), FieldType::WideString},
                         {QStringLiteral("arama"), FieldType::WideString}});
    izgara->setReadOnly(true);
    izgara->setRowSelect(true);
    izgara->setHeaderVisible(false);
    izgara->setRowIndicatorVisible(false);
    izgara->setDataRowHeight(405);
    izgara->setPixelScrolling(true);
    izgara->setSortingAllowed(false);
    izgara->setHeaderFilters(false);
    izgara->setQuickCustomization(false);
    izgara->setColumnMenus(false);
    sayfayaKoy(sayfa, izgara);
    connect(izgara, &GridView::rowDoubleClicked, this, [this](int) { CiftTiklama(); });
    connect(izgara, &GridView::rowActivated, this, [this](int) { CiftTiklama(); });
    if (sayfa)
        connect(sayfa, &shell::TsTabSheet::OnShow, this, &DuyuruVitrini::Yukle);
}

void DuyuruVitrini::Yukle()
{
    if (m_suruyor)
        return;
    // No detaching here: the rows go into the grid's own data set.
    izgara->beginUpdate();
    // The body is made on the UI thread; the lambda below runs it on the pool and stores the list
    // it returns.
    auto govde = shell::GovdeHazirla(yukle, "no loader");
    vitrinYukle<QList<Duyuru>>(
        this, m_suruyor, m_gif, izgara,
        [govde](QList<Duyuru> &liste) { liste = govde(); },
        [this](QList<Duyuru> &liste) {
            DataSet *ds = izgara->dataSet();
            // With no data set the list is dropped and the grid left as it was.
            if (!ds)
                return;
            ds->disableControls();
            ds->emptyDataSet();
            for (const Duyuru &y : liste) {
                ds->appendRecord();
                QByteArray resim;
                // A picture that is empty or does not decode leaves that record's picture field
                // unset; title and search text are still written.
                if (!y.resimHex.isEmpty() && HexCoz(y.resimHex, &resim))
                    ds->fieldByName(QStringLiteral("duyuru"))->setValue(resim);
                ds->fieldByName(QStringLiteral("arama"))->setValue(y.arama);
                ds->fieldByName(QStringLiteral("baslik"))->setValue(y.baslik);
            }
            // Focus starts at the first announcement.
            ds->first();
            ds->enableControls();
        },
        {}, {}, [this](bool hata) { emit yuklendi(hata); });
}

void DuyuruVitrini::CiftTiklama()
{
    if (!izgara->hasFocusedRecord())
        return;
    aramaYonlendir(izgara->focusedValue(QStringLiteral("arama")).toString());
}

void DuyuruVitrini::aramaYonlendir(const QString &arama)
{
    // duyuruHedefi picks the target; a search passes the same text on to ara, and any callback
    // left unset makes the double click do nothing.
    switch (duyuruHedefi(arama)) {
    case DuyuruHedefi::Hicbiri:
        break;
    case DuyuruHedefi::Kampanya:
        if (kampanyayaGit)
            kampanyayaGit();
        break;
    case DuyuruHedefi::Yeniler:
        if (yenilereGit)
            yenilereGit();
        break;
    case DuyuruHedefi::Arama:
        if (ara)
            ara(arama);
        break;
    }
}

}  // namespace varo::katalog
