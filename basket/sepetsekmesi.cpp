/*
 * Builds and runs the basket tab. The grid shows the store's `sepet` table, and a lower panel
 * holds the delivery and cargo-type choices, the cargo firm combo, a message memo, the totals, and
 * the send and Excel buttons. Server work goes through the m_sunucu hooks and window actions
 * through the m_islem hooks; an unset hook makes its action return quietly or show an error.
 * Showing the page starts background loads of the lines and of the delivery and cargo-type lists,
 * and generation counters drop any result a newer load has overtaken. A selection change is
 * written locally first, then sent to the server, then the totals are recomputed.
 */
#include "basket/sepetsekmesi.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "basket/sepetdeposu.h"
#include "basket/siparisonay.h"
#include "grid/gridview.h"
#include "grid/imagelist.h"
#include "grid/xlsxexport.h"
#include "protocol/dataset.h"
#include "server/cagrihatasi.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace varo::sepet {

// These are the question and notice texts; their trailing spaces and exclamation marks are shown
// as they stand.
const QString SepetSekmesi::kSilSorusu = QStringLiteral("Satırı silmek istiyor musunuz ");
const QString SepetSekmesi::kSilindi = QStringLiteral("Satır silindi !");
const QString SepetSekmesi::kHepsiniSilSorusu = QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz ");
const QString SepetSekmesi::kSepetSilindi = QStringLiteral("Sepet Silindi !");
const QString SepetSekmesi::kGonderildi = QStringLiteral("Siparişiniz Gönderildi !");
const QString SepetSekmesi::kGondermeHatasi = QStringLiteral("Sipariş Göndermede Hata");

// ---- radio group ----

namespace {

// The order panel's choices are painted whole every time the tab comes up,
// and a radio's round mark and text cost more than copying a picture of
// them: each look (checked, hovered, focused...) is drawn once and copied.
class SecenekDugmesi : public shell::Resimli<QRadioButton> {
public:
    using shell::Resimli<QRadioButton>::Resimli;

protected:
    // The state bits and the text tell one look from another, so a change in either gives a new
    // key and a new picture.
    QString gorunus() const override
    {
        QStyleOptionButton o;
        initStyleOption(&o);
        return QString::number(int(o.state)) + u'|' + o.text;
    }
    // Draws with the same style option and font the button itself would use, into the picture
    // instead of onto the screen.
    void resmeCiz(QImage &resim) override
    {
        QStyleOptionButton o;
        initStyleOption(&o);
        QPainter p(&resim);
        p.setFont(font());
        style()->drawControl(QStyle::CE_RadioButton, &o, &p, this);
    }
};

}  // namespace

// Each button's id in m_grup is its position (0, 1, 2...), and m_idler maps that position to the
// id the item came with. Click fires on every button click, even on the one already checked.
TRadioGroup::TRadioGroup(const QString &baslik, QWidget *parent) : shell::TsGroupBox(baslik, parent)
{
    m_grup = new QButtonGroup(this);
    m_grup->setExclusive(true);
    // The layout is made here but not kept; ekle reaches it through layout().
    new QVBoxLayout(this);
    connect(m_grup, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

void TRadioGroup::temizle()
{
    // Each button leaves the group before it is deleted. Clearing m_idler afterwards makes the
    // positions of the next items start at 0 again.
    for (QAbstractButton *b : m_grup->buttons()) {
        m_grup->removeButton(b);
        delete b;
    }
    m_idler.clear();
}

void TRadioGroup::ekle(const QString &metin, int id)
{
    auto *b = new SecenekDugmesi(metin, this);
    // The position is the count before the append. For example, the third item gets group id 2 and
    // the name "secenek2", and m_idler[2] holds the id it came with.
    b->setObjectName(QStringLiteral("secenek%1").arg(m_idler.size()));
    m_grup->addButton(b, int(m_idler.size()));
    m_idler << id;
    layout()->addWidget(b);
}

int TRadioGroup::sayi() const { return int(m_idler.size()); }

// Returns text and id pairs in position order, the form teslimKargoDoldur compares against to
// decide whether to rebuild the group.
QList<QPair<QString, int>> TRadioGroup::ogeler() const
{
    QList<QPair<QString, int>> l;
    for (int i = 0; i < sayi(); ++i)
        l.append({metin(i), m_idler[i]});
    return l;
}

// QButtonGroup returns -1 when no button is checked, which is what the send checks test for.
int TRadioGroup::ItemIndex() const { return m_grup->checkedId(); }

// An index past the end is clamped to the last item; for example, 9 with five items checks the
// fifth. A negative index clears the choice. Because an exclusive group will not uncheck its
// checked button, exclusivity is lifted for that one step and then restored. An empty group is
// left alone.
void TRadioGroup::setItemIndex(int i)
{
    if (m_idler.isEmpty())
        return;
    if (i >= sayi())
        i = sayi() - 1;
    if (i < 0) {
        if (QAbstractButton *b = m_grup->checkedButton()) {
            m_grup->setExclusive(false);
            b->setChecked(false);
            m_grup->setExclusive(true);
        }
        return;
    }
    m_grup->button(i)->setChecked(true);
}

QString TRadioGroup::metin(int i) const
{
    QAbstractButton *b = m_grup->button(i);
    return b ? b->text() : QString();
}

QString TRadioGroup::secilenMetin() const { return metin(ItemIndex()); }

// Returns 0 when nothing is chosen, not -1.
int TRadioGroup::secilenId() const
{
    const int i = ItemIndex();
    return i >= 0 && i < sayi() ? m_idler[i] : 0;
}

// ---- tab ----

namespace {

// secimDegisti receives the row and the new value whenever the SEC box is changed in the grid.
QList<GridColumn> sepetKolonlari(std::function<void(int, const QVariant &)> secimDegisti)
{
    const auto sayi = [](const char *alan, const char *baslik, int agirlik = 1) {
        return col(QString::fromLatin1(alan), QString::fromUtf8(baslik), agirlik).right();
    };
    const auto yazi = [](const char *alan, const char *baslik, int agirlik = 1) {
        return col(QString::fromLatin1(alan), QString::fromUtf8(baslik), agirlik);
    };
    return {
        // Shown, so that a line can be left out of the order and the totals
        // (a click on the box, or a double click on the cell).
        yazi("SEC", "Seç").checkBox(1, 0, std::move(secimDegisti)).centred(),
        yazi("VERILISTARIHI", "Sipariş Tarihi"),
        yazi("SIRANO", "", 0).hiddenNotOffered(),
        yazi("SIPARISNO", "Sipariş No", 0).hidden(),
        yazi("CARINO", "", 0).hiddenNotOffered(),
        yazi("TARIH", "Tarih").hidden(),
        yazi("AKTAR", "", 0).hiddenNotOffered(),
        yazi("STOKNO", "", 0).hiddenNotOffered(),
        yazi("BARKOD", "Barkod", 2),
        yazi("FINISHKOD", "Kod", 2),
        yazi("OEMNO", "OEMNo", 2).hidden(),
        yazi("STOKADI", "Stok Açıklama", 3),
        sayi("MIKTAR", "Miktar"),
        sayi("BIRIMFIYAT", "Birim Fiyat"),
        sayi("TUTAR", "Tutar"),
        sayi("INDIRIMORANI1", "İndirim Oranı %"),
        sayi("INDIRIMORANI2", "").hiddenNotOffered(),
        sayi("INDIRIMORANI3", "").hiddenNotOffered(),
        sayi("INDIRIMTUTAR", "İndirim Tutar").hiddenNotOffered(),
        sayi("NETBIRIMFIYAT", "Net Fiyat"),
        sayi("KDV", ""),
        sayi("VERGITUTARI", "Vergi Tutarı"),
        sayi("NETTUTAR", "Net Tutar"),
        yazi("KUR", "Kur").hidden(),
        yazi("KURTL", "").hiddenNotOffered(),
        yazi("VERENIDNO", "").hiddenNotOffered(),
        yazi("SAAT", "Saat").hidden(),
        yazi("TESLIMID", "").hiddenNotOffered(),
        yazi("KARGOID", "").hiddenNotOffered(),
        yazi("ACIKLAMA", "Açıklama").hidden(),
        yazi("IDNO", "").hiddenNotOffered(),
        yazi("VERENSIRANO", "").hiddenNotOffered(),
        yazi("VEREN", "Veren"),
        yazi("CARIKOD", "Cari Kod").hiddenNotOffered(),
        yazi("CARIADI", "Cari Adı").hiddenNotOffered(),
        yazi("OEM1", "").hidden(),
        yazi("OEM2", "").hidden(),
        yazi("OEM3", "").hidden(),
        yazi("OEM4", "").hidden(),
        yazi("DIGERADI", "").hidden(),
        yazi("DPKOD", "").hidden(),
        yazi("PKOD", "").hidden(),
        yazi("STOK_STOKNO", "").hiddenNotOffered(),
        yazi("URETICIKODU", "").hiddenNotOffered(),
        yazi("MARKA", "Marka").hidden(),
        yazi("MODEL", "Model").hidden(),
        yazi("ANAGRUP", "Ana Grup").hidden(),
        yazi("OZELKOD", "Özel Kod").hidden(),
        yazi("DURUM", "Durum").centred().iconCell(&stateImages(), stockStateIcons()),
        sayi("KALAN", "Kalan").hiddenNotOffered(),
    };
}

// The label starts at the formatted zero.
QLabel *tutarEtiketi(const char *ad, QWidget *parent, bool kalin = false)
{
    auto *l = new shell::TsLabel(paraYazisi(0), parent);
    l->setObjectName(QLatin1String(ad));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (kalin) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // Room for any amount a basket reaches: a new total then changes the
    // label alone, and the panel (its group boxes, the memo, the choices)
    // keeps its layout instead of being laid out and painted again.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(paraYazisi(-99999999.99)) + 2 * l->margin() + 2);
    return l;
}

}  // namespace

// The grid must be built first: izgaraKur gives the page its vertical layout, and altPanelKur
// appends Panel4 to that layout only if the page has one.
SepetSekmesi::SepetSekmesi(shell::TsTabSheet *sayfa, SepetDeposu *d, SepetSunucusu sunucu, SepetIslemleri islemler,
                           QObject *parent)
    : QObject(parent), ssepet(sayfa), depo(d), m_sunucu(std::move(sunucu)), m_islem(std::move(islemler))
{
    DataSource_SEPET = new DataSource(depo->sepet, this);
    DataSource_SEPET->setObjectName(QStringLiteral("DataSource_SEPET"));
    kargo = new DataSet(this);
    kargo->setObjectName(QStringLiteral("kargo"));
    izgaraKur();
    altPanelKur();
    connect(depo, &SepetDeposu::yenilendi, this, &SepetSekmesi::yenilendi);
    if (ssepet) {
        // The loads start as the switch to the page begins, so that the
        // server works while the page is shown; a page shown otherwise (with
        // its window) loads as it is shown.
        connect(ssepet, &shell::TsTabSheet::gosterilecek, this, [this] {
            // Loading as the switch begins sets the flag, so the OnShow that follows does not
            // start a second load.
            ssepetShow();
            m_acilirkenYuklendi = true;
        });
        connect(ssepet, &shell::TsTabSheet::OnShow, this, [this] {
            // std::exchange both reads and clears the flag. The next showing therefore loads
            // again, unless a switch sets the flag first.
            if (!std::exchange(m_acilirkenYuklendi, false))
                ssepetShow();
        });
        // Clearing the flag on hide makes sure the next OnShow loads when the page is shown with
        // its window rather than by a tab switch.
        connect(ssepet, &shell::TsTabSheet::OnHide, this, [this] { m_acilirkenYuklendi = false; });
    }
    // These two hooks can be replaced. By default they run the confirmation dialog modally and
    // open the spreadsheet file chooser over the page's window.
    onayCalistir = [](TONAYSIP &d) { return d.exec(); };
    dosyaSec = [this] { return chooseSpreadsheetFile(ssepet ? ssepet->window() : nullptr); };
}

SepetSekmesi::~SepetSekmesi() = default;

DataSet *SepetSekmesi::sepet() const { return depo->sepet; }

void SepetSekmesi::izgaraKur()
{
    QWidget *sayfa = ssepet;
    auto *dikey = sayfa ? qobject_cast<QVBoxLayout *>(sayfa->layout()) : nullptr;
    // Any other kind of layout on the page is deleted and replaced, because the grid, the hidden
    // panel and Panel4 stack vertically.
    if (sayfa && !dikey) {
        delete sayfa->layout();
        dikey = new QVBoxLayout(sayfa);
    }
    if (dikey) {
        dikey->setContentsMargins(0, 0, 0, 0);
        dikey->setSpacing(2);
    }

    cxGridDBTableView1 = new GridView(sayfa);
    auto *g = cxGridDBTableView1;
    g->setObjectName(QStringLiteral("cxGridDBTableView1"));
    g->setColumns(sepetKolonlari([this](int satir, const QVariant &deger) {
        // If the row cannot be reached, nothing is written. Any value other than 1 is stored as 0,
        // so the column holds only 0 or 1.
        if (!sepet()->moveTo(satir))
            return;
        secimiYaz(deger.toInt() == 1 ? 1 : 0);
    }));
    // The footer shows a count on the order date column and sums on quantity and net amount.
    g->setSummaries({{QStringLiteral("VERILISTARIHI"), SummaryKind::Count},
                     {QStringLiteral("MIKTAR"), SummaryKind::Sum},
                     {QStringLiteral("NETTUTAR"), SummaryKind::Sum}});
    listeIzgarasiAyarla(g, 50);
    g->setFocusRectVisible(false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);
    g->setGridFont(f);
    g->setDataSource(DataSource_SEPET);
    if (dikey)
        dikey->addWidget(g, 1);

    PopupMenu1 = new QMenu(g);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Deitir1 = PopupMenu1->addAction(QStringLiteral("Satır Değiştir"), this, &SepetSekmesi::Deitir1Click);
    Deitir1->setObjectName(QStringLiteral("Deitir1"));
    SatrSil1 = PopupMenu1->addAction(QStringLiteral("Satır Sil"), this, &SepetSekmesi::SatrSil1Click);
    SatrSil1->setObjectName(QStringLiteral("SatrSil1"));
    HepsiniSil1 = PopupMenu1->addAction(QStringLiteral("Hepsini Sil"), this, &SepetSekmesi::HepsiniSil1Click);
    HepsiniSil1->setObjectName(QStringLiteral("HepsiniSil1"));
    g->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // QAbstractScrollArea reports this position in viewport coordinates, so the menu position is
    // mapped through the viewport.
    connect(g->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu1->popup(cxGridDBTableView1->table()->viewport()->mapToGlobal(p));
    });
    connect(g, &GridView::rowDoubleClicked, this, [this](int) { cxGridDBTableView1DblClick(); });
    // Column widths are worked out again on each resize, but only while the grid is enabled.
    connect(g, &GridView::resized, this, [this] {
        if (cxGridDBTableView1->isEnabled())
            SepetKolonGenislikleri();
    });

    // Part of the layout, never shown: the selection comes from the server.
    panelsec = new QFrame(sayfa);
    panelsec->setObjectName(QStringLiteral("panelsec"));
    auto *secDuzen = new QHBoxLayout(panelsec);
    Button4 = new QPushButton(QStringLiteral("Hepsini Seç"), panelsec);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("Seçimleri Kaldır"), panelsec);
    Button5->setObjectName(QStringLiteral("Button5"));
    secDuzen->addWidget(Button4);
    secDuzen->addWidget(Button5);
    secDuzen->addStretch(1);
    connect(Button4, &QPushButton::clicked, this, &SepetSekmesi::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &SepetSekmesi::Button5Click);
    panelsec->setVisible(false);
    if (dikey)
        dikey->addWidget(panelsec);
}

void SepetSekmesi::altPanelKur()
{
    QWidget *sayfa = ssepet;
    Panel4 = new QFrame(sayfa);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *yatay = new QHBoxLayout(Panel4);
    yatay->setContentsMargins(4, 4, 4, 4);

    teslimbox = new TRadioGroup(QStringLiteral("Teslim Durumu"), Panel4);
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    boxkargo = new TRadioGroup(QStringLiteral("Kargo Türleri"), Panel4);
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    connect(boxkargo, &TRadioGroup::Click, this, &SepetSekmesi::boxkargoClick);

    auto *kargoKutusu = new shell::TsGroupBox(QStringLiteral("Kargo"), Panel4);
    kargoKutusu->setObjectName(QStringLiteral("GroupBoxKargo"));
    auto *kd = new QVBoxLayout(kargoKutusu);
    kargocombo = new QComboBox(kargoKutusu);
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    kargocombo->setEditable(false);
    kargocombo->setMinimumWidth(180);
    uyarikargo = new shell::TsLabel(kargoKutusu);
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    uyarikargo->setWordWrap(true);
    uyarikargo->setFixedSize(220, 60);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    uyarikargo->setStyleSheet(QStringLiteral("color: #b00000;"));
    kd->addWidget(kargocombo);
    kd->addWidget(uyarikargo);
    kd->addStretch(1);
    // This fires on every index change, including ones made in code; KargolariYukle blocks signals
    // while it refills the combo.
    connect(kargocombo, &QComboBox::currentIndexChanged, this, [this](int) { kargocomboChange(); });

    auto *mesaj = new shell::TsGroupBox(QStringLiteral("Mesaj"), Panel4);
    mesaj->setObjectName(QStringLiteral("GroupBoxMesaj"));
    auto *md = new QHBoxLayout(mesaj);
    aciklamagir = new QPlainTextEdit(mesaj);
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    md->addWidget(aciklamagir, 1);
    auto *Panel6 = new QFrame(mesaj);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto *tg = new QGridLayout(Panel6);
    aratoplaml = tutarEtiketi("aratoplaml", Panel6);
    indiriml = tutarEtiketi("indiriml", Panel6);
    nettutarl = tutarEtiketi("nettutarl", Panel6);
    vergil = tutarEtiketi("vergil", Panel6);
    geneltoplaml = tutarEtiketi("geneltoplaml", Panel6, true);
    int r = 0;
    for (auto [baslik, etiket] : {std::pair{"Toplam:", aratoplaml}, {"İndirim Toplam:", indiriml},
                                  {"Ara Toplam:", nettutarl}, {"Vergi:", vergil}, {"Genel Toplam:", geneltoplaml}}) {
        auto *b = new shell::TsLabel(QString::fromUtf8(baslik), Panel6);
        if (etiket == geneltoplaml)
            b->setFont(etiket->font());
        tg->addWidget(b, r, 0);
        tg->addWidget(etiket, r++, 1);
    }
    tg->setColumnMinimumWidth(1, 110);
    md->addWidget(Panel6);

    auto *tuslar = new QVBoxLayout;
    Button1 = new shell::TsButton(QStringLiteral("Gönder"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumHeight(48);
    Button2 = new shell::TsButton(QStringLiteral("Excel Kaydet"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    tuslar->addWidget(Button1);
    tuslar->addWidget(Button2);
    tuslar->addStretch(1);
    connect(Button1, &QPushButton::clicked, this, &SepetSekmesi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SepetSekmesi::Button2Click);

    yatay->addWidget(teslimbox);
    yatay->addWidget(boxkargo);
    yatay->addWidget(kargoKutusu);
    yatay->addWidget(mesaj, 1);
    yatay->addLayout(tuslar);
    if (sayfa && sayfa->layout())
        sayfa->layout()->addWidget(Panel4);
}

// Without a background hook the reload runs at once and its callback runs before this returns.
// That is why the grid is told to wait only when the hook exists.
void SepetSekmesi::ssepetShow()
{
    // Both loads run on the pool at once while the page is laid out and
    // painted; the rows and the choices follow when they arrive. The grid
    // waits for its rows rather than paint the lines of the last visit and
    // then the new ones.
    if (depo->sepetVerHazirla)
        satirlariBekle(true);
    // Whatever the outcome, painting resumes once the reload ends, so a failure still shows the
    // lines the table held.
    depo->SepetiYenileArkaplanda([this](bool) { satirlariBekle(false); });
    TeslimKargoYukleArkaplanda();
}

void SepetSekmesi::satirlariBekle(bool bekle)
{
    // Asking for the current state again does nothing, so a second wait does not start a second
    // timer.
    if (bekle == m_satirBekliyor)
        return;
    m_satirBekliyor = bekle;
    // Only the painting waits: the grid takes the lines (and puts its cursor
    // on the focused one) as they come.
    cxGridDBTableView1->table()->viewport()->setUpdatesEnabled(!bekle);
    if (!bekle)
        return;
    // A slow server: the lines held are shown meanwhile.
    QTimer::singleShot(kSatirBeklemesiMs, this, [this, no = ++m_beklemeNo] {
        if (no == m_beklemeNo)
            satirlariBekle(false);
    });
}

bool SepetSekmesi::SepetiYenile()
{
    return depo->SepetiYenile();
}

// Runs after each successful reload and after bosalt: the tab's badge shows the line count, and
// the totals are recomputed from the new lines.
void SepetSekmesi::yenilendi(int satirSayisi)
{
    if (ssepet)
        ssepet->setBagTag(satirSayisi);
    SepetToplamlariHesapla();
}

void SepetSekmesi::SepetToplamlariHesapla()
{
    // The totals are kept in m_toplam as numbers; the labels get only their formatted text.
    m_toplam = sepet::SepetToplamlariHesapla(*sepet());
    aratoplaml->setText(paraYazisi(m_toplam.toplam));
    indiriml->setText(paraYazisi(m_toplam.indirim));
    nettutarl->setText(paraYazisi(m_toplam.araToplam));
    vergil->setText(paraYazisi(m_toplam.vergi));
    geneltoplaml->setText(paraYazisi(m_toplam.genelToplam));
}

void SepetSekmesi::SepetKolonGenislikleri()
{
    cxGridDBTableView1->applyWidthRule(ColumnWidthRule::bestFitOnSmallScreens(30));
}

bool SepetSekmesi::odakliSatiraGit(int &sirano)
{
    // The grid's focused row and the table's cursor are matched by SIRANO, not by row number.
    if (!cxGridDBTableView1->hasFocusedRecord())
        return false;
    sirano = cxGridDBTableView1->focusedValue(QStringLiteral("SIRANO")).toInt();
    // sirano is set even when locate finds no line. Callers act only on a true result, with the
    // table cursor on the line.
    return sepet()->locate(QStringLiteral("SIRANO"), sirano);
}

void SepetSekmesi::Deitir1Click()
{
    // The popup item always means the line itself, whichever cell is focused.
    int sirano = 0;
    if (!odakliSatiraGit(sirano))
        return;
    satiriDegistir(sirano);
}

void SepetSekmesi::satiriDegistir(int sirano)
{
    if (m_islem.sepetSatiriDegistir)
        m_islem.sepetSatiriDegistir(sirano);
    else
        shell::Bildir(QStringLiteral("Satır değiştirme bu pencerede kullanılamıyor."), shell::mtError);
}

void SepetSekmesi::cxGridDBTableView1DblClick()
{
    int sirano = 0;
    if (!odakliSatiraGit(sirano))
        return;
    // The column is recognised by its caption. A double click on any other column opens the line
    // for editing.
    if (cxGridDBTableView1->focusedColumnCaption() != QStringLiteral("Seç")) {
        satiriDegistir(sirano);
        return;
    }
    if (const Field *sec = sepet()->findField(QStringLiteral("SEC")))
        secimiYaz(sec->asInteger() == 0 ? 1 : 0);
}

void SepetSekmesi::secimiYaz(int yeni)
{
    DataSet *s = sepet();
    Field *sec = s->findField(QStringLiteral("SEC"));
    Field *sira = s->findField(QStringLiteral("SIRANO"));
    // Both fields are needed: SIRANO names the line to the server.
    if (!sec || !sira)
        return;
    const int sirano = int(sira->asInteger());
    // The value is posted locally before the server call, so the grid and the totals change even
    // when the server call fails.
    s->edit();
    sec->setValue(yeni);
    s->post();
    SepetSecimiGonder(sirano, yeni);
    SepetToplamlariHesapla();
}

void SepetSekmesi::SepetSecimiGonder(int sirano, int secim)
{
    if (!m_sunucu.sepetSecimGuncelle)
        return;
    try {
        m_sunucu.sepetSecimGuncelle(sirano, secim);
    } catch (...) {
        // The local choice and the totals already show it; the next reload
        // shows what the server kept.
    }
}

void SepetSekmesi::hepsiniSec(int deger)
{
    DataSet *s = sepet();
    if (shell::KayitVarmi(s)) {
        Field *sec = s->fieldByName(QStringLiteral("SEC"));
        Field *sira = s->fieldByName(QStringLiteral("SIRANO"));
        // Each line is sent to the server by its own call. The table cursor ends past the last
        // line.
        for (s->first(); !s->eof(); s->next()) {
            s->edit();
            sec->setValue(deger);
            s->post();
            SepetSecimiGonder(int(sira->asInteger()), deger);
        }
    }
    SepetToplamlariHesapla();
    // The totals are recomputed and aramayaDon runs even when the basket is empty.
    if (m_islem.aramayaDon)
        m_islem.aramayaDon();
}

void SepetSekmesi::SatrSil1Click()
{
    int sirano = 0;
    if (!odakliSatiraGit(sirano))
        return;
    if (shell::Sor(kSilSorusu, shell::mbNo) != shell::mrYes)
        return;
    if (!m_sunucu.sepetSatirSil) {
        shell::Bildir(QStringLiteral("Satır silme bu pencerede kullanılamıyor."), shell::mtError);
        return;
    }
    // The explanation is read from the line that odakliSatiraGit moved the cursor to.
    const QString aciklama = silmeAciklamasi(sepet()->fieldByName(QStringLiteral("BARKOD"))->displayText(),
                                             sepet()->fieldByName(QStringLiteral("STOKADI"))->displayText());
    try {
        // When the hook returns false, the tab does nothing more: no reload and no notice.
        if (!m_sunucu.sepetSatirSil(sirano, aciklama))
            return;
    } catch (...) {
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        // After an error the basket is reloaded, so the grid shows what the server actually kept.
        SepetiYenile();
        return;
    }
    SepetiYenile();
    shell::Bildir(kSilindi, shell::mtInformation);
}

void SepetSekmesi::HepsiniSil1Click()
{
    // An empty basket skips the question altogether.
    if (!shell::KayitVarmi(sepet()))
        return;
    if (shell::Sor(kHepsiniSilSorusu, shell::mbNo) != shell::mrYes)
        return;
    if (!m_sunucu.sepetHepsiniSil) {
        shell::Bildir(QStringLiteral("Sepet silme bu pencerede kullanılamıyor."), shell::mtError);
        return;
    }
    try {
        if (!m_sunucu.sepetHepsiniSil())
            return;
    } catch (...) {
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        SepetiYenile();
        return;
    }
    shell::Bildir(kSepetSilindi, shell::mtInformation);
    SepetiYenile();
}

void SepetSekmesi::TeslimKargoYukle()
{
    if (!m_sunucu.teslimKargoVer)
        return;
    // Bumping the generation makes a background load that is still running drop its result when it
    // finishes.
    ++m_teslimNesil;
    DataSet teslim, kargoTurleri;
    try {
        if (!m_sunucu.teslimKargoVer(teslim, kargoTurleri))
            return;
    } catch (...) {
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        return;
    }
    teslimKargoDoldur(teslim, kargoTurleri);
}

void SepetSekmesi::TeslimKargoYukleArkaplanda()
{
    if (!m_sunucu.teslimKargoHazirla) {
        TeslimKargoYukle();
        return;
    }
    // The worker fills both lists, and geldi records whether the hook reported success.
    struct Listeler {
        DataSet teslim, kargoTurleri;
        bool geldi = false;
    };
    auto govde = m_sunucu.teslimKargoHazirla();
    // A hook with nothing to run leaves a load already on its way to fill
    // the lists.
    if (!govde)
        return;
    const quint64 nesil = ++m_teslimNesil;
    shell::Yukle<Listeler>(
        [govde = std::move(govde)](Listeler &l) { l.geldi = govde(l.teslim, l.kargoTurleri); },
        [this, nesil](Listeler &l, std::exception_ptr hata) {
            // Only the newest load fills the lists. A call of TeslimKargoYukle in between also
            // makes this result stale.
            if (nesil != m_teslimNesil)
                return;
            if (hata)
                shell::Bildir(cagriHatasiMetni(hata), shell::mtError);
            else if (l.geldi)
                teslimKargoDoldur(l.teslim, l.kargoTurleri);
        },
        this);
}

void SepetSekmesi::teslimKargoDoldur(DataSet &teslim, DataSet &kargoTurleri)
{
    // The lists rarely change: the same items are kept and only their choice
    // is reset, which spares the panel a new layout each time the tab shows.
    const auto doldur = [](TRadioGroup *kutu, DataSet &d, int (*secim)(int sayi)) {
        QList<QPair<QString, int>> ogeler;
        // Column 0 holds the id and column 1 the text. An inactive list, or one with fewer than
        // two columns, gives an empty list, which empties the group.
        if (d.isActive() && d.fieldCount() >= 2)
            for (int r = 0; r < d.recordCount(); ++r)
                ogeler.append({d.field(1)->stringAt(r), int(d.field(0)->intAt(r))});
        if (kutu->ogeler() != ogeler) {
            kutu->temizle();
            for (const auto &[metin, id] : ogeler)
                kutu->ekle(metin, id);
        }
        // Straight to the choice: when it is already made nothing repaints.
        kutu->setItemIndex(secim(kutu->sayi()));
    };
    doldur(teslimbox, teslim, teslimOnSecimi);
    // No cargo type is chosen in advance. The user must click one, and that click loads its cargo
    // firms.
    doldur(boxkargo, kargoTurleri, [](int) { return -1; });
}

void SepetSekmesi::boxkargoClick()
{
    // The previous firm's warning is cleared even when the load below fails.
    uyarikargo->clear();
    if (boxkargo->ItemIndex() >= 0)
        KargolariYukle(boxkargo->secilenId());
}

void SepetSekmesi::KargolariYukle(int gn)
{
    if (!m_sunucu.kargolarVer)
        return;
    DataSet yeni;
    try {
        if (!m_sunucu.kargolarVer(gn, yeni))
            return;
    } catch (...) {
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        return;
    }
    // The firm table changes only after a successful call; on failure or false, the old firms and
    // the combo stay as they were.
    kargo->copyFrom(yeni);
    // The blocker keeps clear and addItem from calling kargocomboChange while the combo is
    // refilled.
    const QSignalBlocker sus(kargocombo);
    kargocombo->clear();
    // Index 0 is the blank entry, so firm row r appears at combo index r + 1.
    kargocombo->addItem(QStringLiteral(" "));
    if (Field *ad = kargo->findField(QStringLiteral("ADI")))
        for (int r = 0; r < kargo->recordCount(); ++r)
            kargocombo->addItem(ad->displayTextAt(r));
    // With no entry chosen, the send checks report KargoYok until the user picks a firm.
    kargocombo->setCurrentIndex(-1);
}

void SepetSekmesi::kargocomboChange()
{
    try {
        // The firm is found by its shown name. The blank entry, a name with no match, or a thrown
        // error all clear the warning.
        if (kargo->isActive() && kargo->locate(QStringLiteral("ADI"), kargocombo->currentText())) {
            uyarikargo->setText(kargo->fieldByName(QStringLiteral("UYARI"))->displayText());
            return;
        }
    } catch (...) {
    }
    uyarikargo->clear();
}

void SepetSekmesi::Button1Click()
{
    GonderDurumu d;
    // The checks run in gonderKontrol's order, and only the first failure is reported.
    d.seciliSatirVar = shell::SeciliVarmi(sepet());
    d.teslimIndex = teslimbox->ItemIndex();
    d.kargoTuruIndex = boxkargo->ItemIndex();
    d.kargoIndex = kargocombo->currentIndex();
    const GonderEngeli engel = gonderKontrol(d);
    if (engel != GonderEngeli::Yok) {
        shell::Bildir(engelMetni(engel), shell::mtWarning);
        if (engel == GonderEngeli::KargoYok) {
            kargocombo->setFocus();
        }
        return;
    }
    int kargoFirma = 0;
    // The firm's SIRANO is looked up by its name; if no row matches, the firm is sent as 0.
    if (kargo->locate(QStringLiteral("ADI"), kargocombo->currentText()))
        kargoFirma = int(kargo->fieldByName(QStringLiteral("SIRANO"))->asInteger());
    const int teslim = teslimbox->secilenId();
    const int kargoTuru = boxkargo->secilenId();

    // When there is no session hook, the summary shows empty user and customer names.
    const SepetOturumu o = m_islem.oturum ? m_islem.oturum() : SepetOturumu{};
    SiparisOzeti oz;
    oz.kullanici = o.kullanici;
    oz.cari = o.cariAdi;
    oz.teslim = teslimbox->secilenMetin();
    oz.kargoTuru = boxkargo->secilenMetin();
    // The summary uses the grand total exactly as its label shows it.
    oz.tutar = geneltoplaml->text();
    oz.kargo = kargocombo->currentText();
    oz.aciklama = aciklamagir->toPlainText();
    TONAYSIP onay(ssepet ? ssepet->window() : nullptr);
    onay.Label2->setText(siparisOzetiMetni(oz));
    // onayCalistir runs the dialog, so a replaced hook can answer in its place.
    if (onayCalistir(onay) != QDialog::Accepted)
        return;
    if (SiparisiKaydet(kargoFirma, kargoTuru, teslim)) {
        shell::Bildir(kGonderildi, shell::mtInformation);
        // After a successful send the basket is reloaded to show what the server left and the
        // message memo is emptied. siparisGonderildi is then emitted.
        SepetiYenile();
        aciklamagir->clear();
        emit siparisGonderildi();
    } else {
        shell::Bildir(kGondermeHatasi, shell::mtError);
    }
}

bool SepetSekmesi::SiparisiKaydet(int kargoFirma, int kargoTuru, int teslim)
{
    if (!m_sunucu.siparisKaydet)
        return false;
    const SepetOturumu o = m_islem.oturum ? m_islem.oturum() : SepetOturumu{};
    SiparisArgumanlari a;
    a.carino = o.carino;
    a.teslim = teslim;
    a.kargo = kargoTuru;
    a.aciklama = aciklamagir->toPlainText();
    a.verenid = o.sirano;
    // kargo carries the cargo type's id and kargoyeni the firm's SIRANO found from the combo.
    a.kargoyeni = kargoFirma;
    try {
        // An empty answer from the hook counts as not sent.
        return m_sunucu.siparisKaydet(a).value_or(false);
    } catch (...) {
        // A refusal says why, a lost connection says so; either way the
        // order is reported as not sent.
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        return false;
    }
}

void SepetSekmesi::Button2Click()
{
    const QString yol = dosyaSec ? dosyaSec() : QString();
    // An empty path, as when the chooser is cancelled, writes nothing.
    if (yol.isEmpty())
        return;
    // The export is built from the grid view, not directly from the table.
    const ExportResult r = exportGridToXlsx(*cxGridDBTableView1, yol);
    if (!r.ok)
        shell::Bildir(QStringLiteral("Dosya kaydedilemedi: ") + r.error, shell::mtError);
}

}  // namespace varo::sepet
