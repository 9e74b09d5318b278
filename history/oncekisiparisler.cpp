/*
 * Shows the current account's previous orders in a tab, and one order's lines and footer in a
 * dialog. The tab loads through GridYuklemesi with the oncekiSiparisler2 call each time its page
 * is shown or soncekiShow is called; a load asked for during another is rerun through the same
 * method. A double click or the menu's first entry runs S1Click, which fills a Tayrinti_siparis
 * over the UI-thread connection, works out its totals and runs it through dialogCalistir. The
 * other two menu entries only call the callbacks that the owner sets.
 */
#include "history/oncekisiparisler.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "grid/gridview.h"
#include "grid/xlsxexport.h"
#include "history/hesaplar.h"
#include "history/izgaraortak.h"
#include "history/siparisdip.h"
#include "protocol/dataset.h"
#include "server/connection.h"

#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

namespace varo::gecmis {

namespace {

// Columns of the order list. SATICINOTU starts hidden, and soncekiShow shows it for customer types
// 1 and 2.
QList<GridColumn> oncekiKolonlari()
{
    return {
        col(QStringLiteral("CARINO")).hiddenNotOffered(),
        col(QStringLiteral("IDNO"), QStringLiteral("Sipariş No")),
        col(QStringLiteral("TARIH"), QStringLiteral("Tarih")),
        col(QStringLiteral("KUR"), QStringLiteral("Kur")).hiddenNotOffered(),
        col(QStringLiteral("KURTL"), QStringLiteral("Kur TL")).hiddenNotOffered(),
        col(QStringLiteral("VERENIDNO")).hiddenNotOffered(),
        col(QStringLiteral("KARGO"), QStringLiteral("Kargo Türü")),
        col(QStringLiteral("TESLIM"), QStringLiteral("Teslim")),
        col(QStringLiteral("VEREN"), QStringLiteral("Veren")),
        col(QStringLiteral("CARIKOD"), QStringLiteral("Cari Kod")).hidden(),
        col(QStringLiteral("CARIADI"), QStringLiteral("Cari Adı")).hidden(),
        col(QStringLiteral("VERGI"), QStringLiteral("Vergi Tutarı")).right(),
        col(QStringLiteral("NETTUTAR"), QStringLiteral("Net Tutar")).right(),
        col(QStringLiteral("TUTAR"), QStringLiteral("Tutar")).right(),
        col(QStringLiteral("DURUM"), QStringLiteral("Durum")),
        col(QStringLiteral("KARGOADI"), QStringLiteral("Kargo Adı")),
        col(QStringLiteral("VERENINNOTU"), QStringLiteral("Verenin Notu")).memo(),
        col(QStringLiteral("ALANNOTU"), QStringLiteral("Alanın Notu")).memo(),
        col(QStringLiteral("SATICINOTU"), QStringLiteral("Satıcı Notu")).memo().hiddenNotOffered(),
    };
}

QList<GridColumn> satirKolonlari()
{
    // Captions are UTF-8 char literals, hence fromUtf8 for the Turkish letters.
    auto c = [](const char *f, const char *b, int tag) { return col(QLatin1String(f), QString::fromUtf8(b), tag); };
    QList<GridColumn> k = {
        c("VERILISTARIHI", "Sipariş Tarihi", 1), c("BARKOD", "Barkod", 2), c("FINISHKOD", "FinishKod", 2),
        c("OEMNO", "OEMNo", 2), c("STOKADI", "Stok Açıklama", 3), c("MIKTAR", "Miktar", 1).right(),
        c("BIRIMFIYAT", "Birim Fiyat", 1).right(), c("TUTAR", "Tutar", 1).right(),
        c("INDIRIMORANI1", "İn.Oranı%", 1).right(), c("NETBIRIMFIYAT", "Net Fiyat", 1).right(),
        c("KDV", "", 1).right(), c("VERGITUTARI", "Vergi Tutarı", 1).right(), c("NETTUTAR", "Net Tutar", 1).right(),
        c("VEREN", "Veren", 1), c("TESLIMEDILEN", "Teslim Edilen", 1).right(), c("KALAN", "Kalan Bakiye", 1).right(),
    };
    // The visible columns come first. These captioned columns marked hidden follow, then the
    // captionless ones marked hiddenNotOffered, in that order for setColumns.
    for (auto [f, b] : std::initializer_list<std::pair<const char *, const char *>>{
             {"SIPARISNO", "Sipariş No"}, {"TARIH", "Tarih"}, {"KUR", "Kur"}, {"SAAT", "Saat"}, {"ACIKLAMA", "Açıklama"},
             {"OEM1", "OEM1"}, {"OEM2", "OEM2"}, {"OEM3", "OEM3"}, {"OEM4", "OEM4"}, {"DIGERADI", "DIGERADI"},
             {"DPKOD", "DPKOD"}, {"MARKA", "Marka"}, {"MODEL", "Model"}, {"ANAGRUP", "Ana Grup"},
             {"OZELKOD", "Özel Kod"}, {"PKOD", "PKOD"}})
        k << c(f, b, 1).hidden();
    for (const char *f : {"SIRANO", "CARINO", "AKTAR", "STOKNO", "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMTUTAR", "KURTL",
                          "VERENIDNO", "TESLIMID", "KARGOID", "IDNO", "VERENSIRANO", "CARIKOD", "CARIADI", "STOK_STOKNO",
                          "URETICIKODU", "TESLIM", "KARGO"})
        k << c(f, "", 1).hiddenNotOffered();
    return k;
}

void yerlestir(QWidget *sayfa, QWidget *w)
{
    // A missing page leaves the widget unplaced.
    if (!sayfa)
        return;
    // Reuses the page's layout when it has one, so the grid is added after whatever that layout
    // already holds.
    QLayout *l = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w);
}

}  // namespace

// ---- detail dialog ----

Tayrinti_siparis::Tayrinti_siparis(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    sepet = new DataSet(this);
    sepet->setObjectName(QStringLiteral("sepet"));
    DataSource1 = new DataSource(sepet, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    auto *l = new QVBoxLayout(this);
    cxGridDBTableView1 = new GridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(satirKolonlari());
    // The footer counts order dates and sums quantities and remaining balances.
    cxGridDBTableView1->setSummaries({{QStringLiteral("VERILISTARIHI"), SummaryKind::Count},
                                      {QStringLiteral("MIKTAR"), SummaryKind::Sum},
                                      {QStringLiteral("KALAN"), SummaryKind::Sum}});
    listeIzgarasiAyarla(cxGridDBTableView1, 40);
    cxGridDBTableView1->setDataSource(DataSource1);
    l->addWidget(cxGridDBTableView1, 1);
    dip = new SiparisDipPaneli(this);
    l->addWidget(dip);
    // The buttons go into the footer panel's button row; the close button is named Button1 and
    // accepts the dialog.
    std::tie(Button2, Button1) = kaydetKapatDugmeleri(this, dip->dugmeler, [this] { Button2Click(); }, "Button1");
    // Column widths are reapplied on every resize with a fixed margin.
    connect(cxGridDBTableView1, &GridView::resized, this, &Tayrinti_siparis::SiparisKolonGenislikleri);
}

void Tayrinti_siparis::SepetHesapla()
{
    // Needs sepet and asagi filled first; ToplamlariHesapla leaves the sepet cursor after its last
    // row.
    dip->toplamlariGoster(ToplamlariHesapla(*sepet));
    dip->siparisBilgisiGoster(asagi);
    setGeometry(dialogYeri(50));
}

void Tayrinti_siparis::SiparisKolonGenislikleri()
{
    cxGridDBTableView1->applyWidthRule(ColumnWidthRule::fixedMargin(30));
}

void Tayrinti_siparis::Button2Click() { disaAktar(this, *cxGridDBTableView1); }

// ---- tab ----

OncekiSiparisler::OncekiSiparisler(const OncekiSiparislerYeri &yer, const GecmisSunucusu &sunucu, Connection *bagc,
                                   const TSonucBilgisi *oturum, QObject *parent)
    : QObject(parent), m_yer(yer), m_sunucu(sunucu), m_bagc(bagc), m_oturum(oturum)
{
    ONCEKILER = new DataSet(this);
    ONCEKILER->setObjectName(QStringLiteral("ONCEKILER"));
    DataSource_ONCEKI = new DataSource(ONCEKILER, this);
    DataSource_ONCEKI->setObjectName(QStringLiteral("DataSource_ONCEKI"));
    auto *g = cxGridDBTableView2 = new GridView(yer.sonceki);
    g->setObjectName(QStringLiteral("cxGridDBTableView2"));
    g->setColumns(oncekiKolonlari());
    // A footer with no figures in it.
    g->setSummaries({});
    listeIzgarasiAyarla(g, 50);
    g->setFocusRectVisible(false);
    g->setGridFont(QFont(QStringLiteral("Tahoma"), 10));
    g->setDataSource(DataSource_ONCEKI);
    yerlestir(yer.sonceki, g);
    // The reload callback reruns soncekiShow, which reads CARINO afresh, so a customer chosen
    // during a load is loaded next.
    m_yukleme = std::make_unique<GridYuklemesi>(g, DataSource_ONCEKI, this, [this] { soncekiShow(); });
    m_yukleme->mesgul = yer.gifoncekiler;

    poponceki = new QMenu(g);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    poponceki->addAction(QStringLiteral("Siparişi İncele"), this, &OncekiSiparisler::S1Click)
        ->setObjectName(QStringLiteral("S1"));
    poponceki->addSeparator();
    // Without the callback set by the owner, the entry only warns that it is not available.
    poponceki->addAction(QStringLiteral("Sipariş Bakiyeleriniz"), this, [this] {
        if (siparisBakiyeleriAc)
            siparisBakiyeleriAc();
        else
            shell::Bildir(QStringLiteral("Bu işlem henüz kullanılamıyor."), shell::mtWarning);
    })->setObjectName(QStringLiteral("SipariBakiyeleriniz1"));
    poponceki->addSeparator();
    poponceki->addAction(QStringLiteral("Tüm Siparişler"), this, [this] {
        if (tumSiparisleriAc)
            tumSiparisleriAc(0);
        else
            shell::Bildir(QStringLiteral("Bu işlem henüz kullanılamıyor."), shell::mtWarning);
    })->setObjectName(QStringLiteral("T1"));
    g->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in the table's viewport coordinates, so it is mapped from the
    // viewport to place the menu.
    connect(g->table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { poponceki->popup(cxGridDBTableView2->table()->viewport()->mapToGlobal(p)); });
    connect(g, &GridView::rowDoubleClicked, this, [this](int) { S1Click(); });

    // The default runs the dialog modally with exec; S1Click always opens the dialog through this
    // member.
    dialogCalistir = [](Tayrinti_siparis &d) { return d.exec(); };
    // Each showing of the page starts a load; without a page, loads come only from direct calls.
    if (yer.sonceki)
        connect(yer.sonceki, &shell::TsTabSheet::OnShow, this, &OncekiSiparisler::soncekiShow);
}

void OncekiSiparisler::soncekiShow()
{
    // Loads of this tab go through m_yukleme, so yuklendi fires only once the grid is back and
    // enabled and the busy sign is hidden. Without a session, the load asks for account 0.
    m_yukleme->baslat(
        m_sunucu.oncekiSiparisler2, m_bagc, m_oturum ? m_oturum->CARINO() : 0,
        [this](const DataSet &sonuc) {
            // Copied with controls disabled, and money formatting is applied before the grid is
            // reattached.
            ONCEKILER->disableControls();
            ONCEKILER->copyFrom(sonuc);
            shell::ParaFormatiUygula(ONCEKILER);
            ONCEKILER->enableControls();
        },
        [this](bool) {
            // Runs on failure too, so the note widths are set whether or not rows came.
            GridView *g = cxGridDBTableView2;
            g->setColumnWidth(QStringLiteral("VERENINNOTU"), 200);
            g->setColumnWidth(QStringLiteral("ALANNOTU"), 200);
            const int tip = m_oturum ? m_oturum->MusteriTipi() : 0;
            // Only types 1 and 2 see the seller's note column; saticiNotuGizli clears the dialog's
            // note for types 0, 3 and 4.
            if (tip == 1 || tip == 2) {
                g->showColumn(QStringLiteral("SATICINOTU"), true);
                g->setColumnWidth(QStringLiteral("SATICINOTU"), 200);
            }
        },
        [this](bool hata) { emit yuklendi(hata); });
}

void OncekiSiparisler::S1Click()
{
    // With no focused row, as in an empty list, nothing opens.
    if (!cxGridDBTableView2->hasFocusedRecord())
        return;
    const int idno = cxGridDBTableView2->focusedValue(QStringLiteral("IDNO")).toInt();
    const int carino = m_oturum ? m_oturum->CARINO() : 0;
    const int tip = m_oturum ? m_oturum->MusteriTipi() : 0;
    // The dialog lives on the stack, parented to the main window, and is gone when S1Click
    // returns.
    Tayrinti_siparis d(m_yer.pencere);
    try {
        // SiparisSatirlariYukle
        if (m_sunucu.siparisAyrintisi && m_bagc) {
            DataSet satirlar;
            // False means the connection could not be opened and was already reported; sepet stays
            // empty.
            if (m_sunucu.siparisAyrintisi(*m_bagc, carino, idno, satirlar)) {
                d.sepet->disableControls();
                d.sepet->copyFrom(satirlar);
                shell::ParaFormatiUygula(d.sepet);
                d.sepet->enableControls();
            }
        }
        // SiparisDipYukle
        if (m_sunucu.siparisAytintisiDip && m_bagc) {
            std::optional<TSiparisDipAyrinti> dip;
            // An empty optional, meaning no record on the server, leaves asagi as it was.
            if (m_sunucu.siparisAytintisiDip(*m_bagc, 0, idno, dip) && dip)
                d.asagi.Kopyala(*dip);
            // Cleared after the copy, so the footer cannot bring back a note these customer types
            // must not see.
            if (saticiNotuGizli(tip))
                d.asagi.setSaticiNotu(QString());
        }
    } catch (...) {
        // A thrown error is shown, and the dialog still opens with whatever was loaded before it.
        shell::GenelHataGoster(std::current_exception());
    }
    // Totals and footer are worked out before the dialog runs, from the lines as loaded.
    d.SepetHesapla();
    dialogCalistir(d);
}

}  // namespace varo::gecmis
