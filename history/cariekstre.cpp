/*
 * Builds the account statement grid inside a tab page, loads it from the server whenever the tab
 * is shown, and opens invoice or collection detail dialogs for a statement row. The CariEkstre
 * constructor creates the EKSTRE data set, its grid, the loader and the popup menu. The tab's
 * OnShow calls sccariekstreShow, which hands the server's cariEkstreVer to the loader; the result
 * is copied into EKSTRE, balances are computed, money formatting is applied, and yuklendi is
 * emitted. A double-click or "Hareket İncele" goes through H1Click to FaturaGoster or
 * TahsilatGoster, which fill a dialog from server calls and run it through the replaceable
 * faturaCalistir or tahsilatCalistir.
 */
#include "history/cariekstre.h"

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

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

namespace varo::gecmis {

namespace {

// Shorthand for one grid column: field name and caption are read as UTF-8 because the captions
// contain Turkish letters; the caption defaults to empty and the tag to 1.
GridColumn k(const char *alan, const char *baslik = "", int tag = 1)
{
    return col(QString::fromUtf8(alan), QString::fromUtf8(baslik), tag);
}

// CARINO and IDNO are hidden and not offered to the user, but IDNO must stay in the list because
// H1Click reads it from the focused row.
QList<GridColumn> ekstreKolonlari()
{
    return {
        k("CARINO").hiddenNotOffered(),
        k("TARIH", "Tarih"),
        k("TURADI", "Tür Adı"),
        k("EVRAK", "Evrak No"),
        k("BORC", "Borç").right(),
        k("ALACAK", "Alacak").right(),
        k("KUR", "Kur"),
        k("BAKIYE", "Bakiye").right(),
        k("D").centred(),
        k("IDNO").hiddenNotOffered(),
        k("ACIKLAMA", "Açıklama"),
    };
}

// Invoice columns come in three tiers: visible ones, hidden ones the user may bring back, and
// hidden ones that are never offered.
QList<GridColumn> faturaKolonlari()
{
    QList<GridColumn> c = {
        k("OEMNO", "Oem No"), k("STOKADI", "Açıklama"), k("FINISHKOD", "Finish Kod"), k("MARKA", "Marka"),
        k("MODEL", "Model"), k("ANAGRUP", "Ana Grup"), k("BIRIM", "Birim"), k("STOKHAR_MIKTAR", "Miktar").right(),
        k("STOKHAR_TLBIRIMFIYATI", "Birim Fiyat").right(), k("STOKHAR_TLTUTAR", "Tutar").right(),
        k("STOKHAR_INDIRIM1", "%İnd1 ").right(), k("STOKHAR_INDIRIM2", "%İnd2").right(), k("KDV", "Kdv").right(),
        k("STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı").right(), k("STOKHAR_TOPLAMMASRAF", "Masraf Toplamı").right(),
        k("STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat").right(), k("STOKHAR_NETTLTUTAR", "Net Tutar").right(),
    };
    // Hidden but offered columns, each with a caption so the user can recognise it when bringing
    // it back.
    for (auto [f, b] : std::initializer_list<std::pair<const char *, const char *>>{
             {"OZELKOD", "Özel Kod"}, {"BARKOD", "Barkod"}, {"STOKHAR_HAREKETTARIHI", "Tarih"},
             {"STOKHAR_HAREKETTIPI2", "Türü"}, {"EVRAKNO", "Evrak No"}, {"STOKHAR_TLVERGI", "Vergi"},
             {"IRSALIYEEVRAKNO", "İrsaliye No"}, {"STOKHAR_IRSTARIHI", "İrsaliye Tarihi"}, {"SATIRACIKLMASI", "Açıklama"},
             {"STOKHAR_SAAT", "Saat"}, {"STOKHAR_VADE", "Vade(Gün)"}, {"SIPARISEVRAKNO", "Sipariş EvrakNo"},
             {"SIPARISTARIHI", "Sipariş Tarihi"}, {"IRSALIYETIP2", "İrsaliye Tipi"}})
        c << k(f, b).hidden();
    // Never-offered columns get no caption, since the user never sees them.
    for (const char *f :
         {"STOKHAR_INDIRIM3", "STOKHAR_INDIRIM4", "STOKHAR_INDIRIM5", "STOKHAR_INDIRIM6", "STOKHAR_INDIRIM7",
          "STOKHAR_INDIRIM8", "STOKHAR_DOVIZBIRIMFIYATI", "STOKHAR_DOVIZVERGI", "STOKHAR_DOVIZTUTAR", "STOKHAR_PARTI",
          "STOKHAR_BEDEN", "STOKHAR_RENK", "STOKHAR_MASRAF1", "STOKHAR_MASRAF2", "STOKHAR_DOVIZTOPLAMINDIRIM",
          "STOKHAR_DOVIZTOPLAMMASRAF", "STOKHAR_NETDOVIZBIRIMFIYATI", "STOKHAR_NETDOVIZTUTAR", "STOKHAR_KURTL",
          "SIPARISTIPI", "IRSALIYETIPINO", "STOKCARIKOD", "SUBE_NO", "STOKHAR_CARINO", "KUR_KURSIMGE", "URETICIKODU",
          "DPKOD", "ENADI", "PKOD", "BELGENO", "IDNO"})
        c << k(f).hiddenNotOffered();
    // SATICIADI is kept as a column even though it is not offered; the header's Temsilci label
    // reads it from the data set.
    c << k("SATICIADI", "Satıcısı").hiddenNotOffered();
    return c;
}

// The collection columns use the server's Turkish field names as they arrive. EvrakNo, Ref and
// Saat can be brought back, while the exchange-rate columns never can.
QList<GridColumn> tahsilatKolonlari()
{
    return {
        k("Tarih", "Tarih"), k("Türü", "Türü"), k("Cins", "Cins"), k("Vade", "Vade"), k("Tutar", "Tutar").right(),
        k("Açıklama", "Açıklama"), k("EvrakNo", "EvrakNo").hidden(), k("Ref", "Ref").hidden(),
        k("Saat", "Saat").hidden(), k("Kur", "Kur").hiddenNotOffered(), k("KurTL", "KurTL").hiddenNotOffered(),
        k("Döviz Tutar", "Döviz Tutar").hiddenNotOffered(),
    };
}

// Reads the display text of the named field on the current record. It returns an empty string for
// a null or empty data set or a missing field, so callers need no checks of their own.
QString metin(const DataSet *ds, const char *alan)
{
    if (!ds || ds->recordCount() == 0)
        return {};
    const Field *f = ds->findField(QLatin1String(alan));
    return f ? f->displayText() : QString();
}

// Same as metin, but returns the numeric value, with 0 in every case where metin gives an empty
// string.
double sayi(const DataSet *ds, const char *alan)
{
    if (!ds || ds->recordCount() == 0)
        return 0;
    const Field *f = ds->findField(QLatin1String(alan));
    return f ? f->asFloat() : 0;
}

}  // namespace

// ---- invoice ----

Tayrinti_fatura::Tayrinti_fatura(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    // Two data sets: fatura holds the invoice lines shown in the grid, and alt holds the totals
    // row, which is only read into the labels by FaturaBilgisiGoster.
    fatura = new DataSet(this);
    fatura->setObjectName(QStringLiteral("fatura"));
    alt = new DataSet(this);
    alt->setObjectName(QStringLiteral("alt"));
    faturaKaynagi = new DataSource(fatura, this);
    auto *l = new QVBoxLayout(this);
    cxGridDBTableView1 = new GridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(faturaKolonlari());
    // The footer counts lines through OEMNO and sums the quantities.
    cxGridDBTableView1->setSummaries(
        {{QStringLiteral("OEMNO"), SummaryKind::Count}, {QStringLiteral("STOKHAR_MIKTAR"), SummaryKind::Sum}});
    listeIzgarasiAyarla(cxGridDBTableView1, 40);
    cxGridDBTableView1->setColumnAutoWidth(true);
    cxGridDBTableView1->setDataSource(faturaKaynagi);
    l->addWidget(cxGridDBTableView1, 1);

    auto *alt_ = new QHBoxLayout;
    auto *evrak = new QGroupBox(QStringLiteral("Evrak Bilgileri"), this);
    auto *ef = new QFormLayout(evrak);
    ef->addRow(QStringLiteral("Tarih:"), _tarih = degerEtiketi("_tarih", evrak));
    ef->addRow(QStringLiteral("Evrak Cinsi:"), _evrakcinsi = degerEtiketi("_evrakcinsi", evrak));
    ef->addRow(QStringLiteral("Temsilci:"), _saticiadi = degerEtiketi("_saticiadi", evrak));
    ef->addRow(QStringLiteral("Evrak No:"), _evrakno = degerEtiketi("_evrakno", evrak));
    ef->addRow(QStringLiteral("Vade (Gün):"), _vadegun = degerEtiketi("_vadegun", evrak));
    alt_->addWidget(evrak, 2);
    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), this);
    auto *tf = new QFormLayout(tutar);
    tf->addRow(QStringLiteral("Toplam:"), aratoplaml = degerEtiketi("aratoplaml", tutar));
    tf->addRow(QStringLiteral("İndirim Toplam:"), indiriml = degerEtiketi("indiriml", tutar));
    tf->addRow(QStringLiteral("Ara Toplam:"), nettutarl = degerEtiketi("nettutarl", tutar));
    tf->addRow(QStringLiteral("Vergi:"), vergil = degerEtiketi("vergil", tutar));
    // The grand total value and its caption share one bold font, so the total row stands out from
    // the other amounts.
    geneltoplaml = degerEtiketi("geneltoplaml", tutar);
    QFont kalin = geneltoplaml->font();
    kalin.setBold(true);
    geneltoplaml->setFont(kalin);
    auto *gb = new QLabel(QStringLiteral("Genel Toplam:"), tutar);
    gb->setFont(kalin);
    tf->addRow(gb, geneltoplaml);
    for (QLabel *x : {aratoplaml, indiriml, nettutarl, vergil, geneltoplaml})
        x->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    alt_->addWidget(tutar, 1);
    auto *dugmeler = new QVBoxLayout;
    dugmeler->addStretch();
    // The helper returns the export and close buttons as a pair. Export is wired to Button2Click.
    std::tie(Button2, Kapat) = kaydetKapatDugmeleri(this, dugmeler, [this] { Button2Click(); });
    alt_->addLayout(dugmeler);
    l->addLayout(alt_);
}

// Must run after FaturaGoster has filled both data sets. Best-fitting inside beginUpdate/endUpdate
// gives a single repaint, and the labels are filled afterwards.
void Tayrinti_fatura::EnIyile()
{
    cxGridDBTableView1->beginUpdate();
    cxGridDBTableView1->bestFitColumns();
    cxGridDBTableView1->endUpdate();
    FaturaBilgisiGoster();
}

void Tayrinti_fatura::FaturaBilgisiGoster()
{
    // Totals come from alt's first record. When alt is empty, the amount labels keep whatever text
    // degerEtiketi gave them.
    if (alt->recordCount() > 0) {
        alt->first();
        aratoplaml->setText(paraYazisi(sayi(alt, "TOPLAM")));
        indiriml->setText(paraYazisi(sayi(alt, "TOPLAMINDIRIM")));
        nettutarl->setText(paraYazisi(sayi(alt, "MATRAH")));
        geneltoplaml->setText(paraYazisi(sayi(alt, "KDVDAHIL")));
        vergil->setText(paraYazisi(sayi(alt, "KDVTUTAR")));
    }
    // The document header is taken from the first invoice line. A field the server did not send
    // shows as blank, because metin handles it.
    if (fatura->recordCount() > 0) {
        fatura->first();
        _tarih->setText(metin(fatura, "STOKHAR_HAREKETTARIHI"));
        _evrakcinsi->setText(metin(fatura, "STOKHAR_HAREKETTIPI2"));
        _saticiadi->setText(metin(fatura, "SATICIADI"));
        _evrakno->setText(metin(fatura, "EVRAKNO"));
        _vadegun->setText(metin(fatura, "STOKHAR_VADE"));
    }
    // The window is placed only after the content is known.
    setGeometry(dialogYeri(40));
    shell::ParaFormatiUygula(fatura);
    // The footer's quantity sum takes the money format it now has.
    cxGridDBTableView1->recomputeSummaries();
}

// Exports the grid as the user sees it.
void Tayrinti_fatura::Button2Click() { disaAktar(this, *cxGridDBTableView1); }

// ---- collection ----

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    // A fixed size, because the collection dialog has no best-fit step.
    resize(900, 400);
    TAH = new DataSet(this);
    TAH->setObjectName(QStringLiteral("TAH"));
    tahKaynagi = new DataSource(TAH, this);
    auto *l = new QVBoxLayout(this);
    cxGridDBTableView1 = new GridView(this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(tahsilatKolonlari());
    listeIzgarasiAyarla(cxGridDBTableView1, 40);
    cxGridDBTableView1->setDataSource(tahKaynagi);
    l->addWidget(cxGridDBTableView1, 1);
    auto *d = new QHBoxLayout;
    d->addStretch();
    std::tie(Button2, Kapat) = kaydetKapatDugmeleri(this, d, [this] { Button2Click(); });
    l->addLayout(d);
}

// The collection dialog only gets money formatting; its columns are not fitted.
void Tayrinti_tahsilat::EnIyile() { shell::ParaFormatiUygula(TAH); }

void Tayrinti_tahsilat::Button2Click() { disaAktar(this, *cxGridDBTableView1); }

// ---- statement tab ----

CariEkstre::CariEkstre(const CariEkstreYeri &yer, const GecmisSunucusu &sunucu, Connection *bagc,
                       const TSonucBilgisi *oturum, QObject *parent)
    : QObject(parent), m_yer(yer), m_sunucu(sunucu), m_bagc(bagc), m_oturum(oturum)
{
    // yer.sccariekstre may be null. The grid is then neither laid out nor tied to OnShow, so
    // loading has to be started by calling sccariekstreShow directly.
    EKSTRE = new DataSet(this);
    EKSTRE->setObjectName(QStringLiteral("EKSTRE"));
    DataSource_EKSTRE = new DataSource(EKSTRE, this);
    DataSource_EKSTRE->setObjectName(QStringLiteral("DataSource_EKSTRE"));
    auto *g = cxGridDBTableView4 = new GridView(yer.sccariekstre);
    g->setObjectName(QStringLiteral("cxGridDBTableView4"));
    g->setColumns(ekstreKolonlari());
    g->setSummaries({{QStringLiteral("BORC"), SummaryKind::Sum},
                     {QStringLiteral("ALACAK"), SummaryKind::Sum},
                     {QStringLiteral("D"), SummaryKind::Custom},
                     {QStringLiteral("BAKIYE"), SummaryKind::Custom}});
    // The closing balance is the footer's debit minus its credit, as shown.
    g->summary().afterSummary = [](FooterSummary &s) {
        // Reads the default texts of summary items 0 and 1 (debit and credit, in setSummaries
        // order) and writes the same difference into items 2 and 3 (D and BAKIYE).
        const QString fark = farkYazisi(ekstreFarki(s.defaultText(0), s.defaultText(1)));
        s.setValue(2, fark);
        s.setValue(3, fark);
    };
    // Only item 2, the D column, shows a sign derived from the difference; every other item keeps
    // its default footer text.
    g->summary().footerText = [](int i, const QVariant &v, const QString &varsayilan) {
        return i == 2 ? farkIsareti(v.toString()) : varsayilan;
    };
    listeIzgarasiAyarla(g, 50);
    // The running balance follows the server's order.
    g->setSortingAllowed(false);
    g->setFocusRectVisible(false);
    g->setGridFont(QFont(QStringLiteral("Tahoma"), 11));
    g->setDataSource(DataSource_EKSTRE);
    if (yer.sccariekstre) {
        // Reuses the tab's existing layout, or creates one if the tab has none.
        QLayout *l = yer.sccariekstre->layout() ? yer.sccariekstre->layout() : new QVBoxLayout(yer.sccariekstre);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
    }
    // The loader is bound to this grid and source. Its callback re-enters sccariekstreShow, and it
    // gets yer.gifekstre as its mesgul widget.
    m_yukleme = std::make_unique<GridYuklemesi>(g, DataSource_EKSTRE, this, [this] { sccariekstreShow(); });
    m_yukleme->mesgul = yer.gifekstre;

    popekstre = new QMenu(g);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    // The popup's single action shares H1Click with the double-click connected below.
    popekstre->addAction(QStringLiteral("Hareket İncele"), this, &CariEkstre::H1Click)->setObjectName(QStringLiteral("H1"));
    g->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popekstre->popup(cxGridDBTableView4->table()->viewport()->mapToGlobal(p)); });
    connect(g, &GridView::rowDoubleClicked, this, [this](int) { H1Click(); });

    // By default each detail dialog runs modally. Because these are function members, they can be
    // swapped so that no modal loop is entered.
    faturaCalistir = [](Tayrinti_fatura &d) { return d.exec(); };
    tahsilatCalistir = [](Tayrinti_tahsilat &d) { return d.exec(); };
    // The statement is reloaded from the server on every visit to the tab, not only on the first.
    if (yer.sccariekstre)
        connect(yer.sccariekstre, &shell::TsTabSheet::OnShow, this, &CariEkstre::sccariekstreShow);
}

void CariEkstre::sccariekstreShow()
{
    // With no session the account number sent is 0. The last callback reports whether the load
    // ended in an error.
    m_yukleme->baslat(
        m_sunucu.cariEkstreVer, m_bagc, m_oturum ? m_oturum->CARINO() : 0,
        [this](const DataSet &sonuc) {
            // Controls are disabled around the copy so the bound grid does not refresh for each
            // copied record.
            EKSTRE->disableControls();
            EKSTRE->copyFrom(sonuc);
            EKSTRE->enableControls();
            // A table without the balance columns still shows, formatted;
            // its error comes after the grid is back.
            try {
                BakiyeHesapla(*EKSTRE);
            } catch (...) {
                shell::ParaFormatiUygula(EKSTRE);
                throw;
            }
            shell::ParaFormatiUygula(EKSTRE);
        },
        {}, [this](bool hata) { emit yuklendi(hata); });
}

void CariEkstre::H1Click()
{
    // Without a focused row there is no TURADI or IDNO to read, so nothing happens.
    if (!cxGridDBTableView4->hasFocusedRecord())
        return;
    const QString tur = cxGridDBTableView4->focusedValue(QStringLiteral("TURADI")).toString();
    const int idno = cxGridDBTableView4->focusedValue(QStringLiteral("IDNO")).toInt();
    // The type is chosen from the row's TURADI text. Any type other than invoice or collection is
    // ignored without a message.
    switch (EvrakTuru(tur)) {
    case evrakFatura:
        FaturaGoster(idno);
        break;
    case evrakTahsilat:
        TahsilatGoster(idno);
        break;
    default:
        break;
    }
}

void CariEkstre::FaturaGoster(int idno)
{
    // The dialog lives on the stack with m_yer.pencere as its parent, and it is destroyed when
    // this method returns.
    Tayrinti_fatura d(m_yer.pencere);
    const int carino = m_oturum ? m_oturum->CARINO() : 0;
    try {
        // Each fetch is skipped when the connection or that server function is missing. Results go
        // into a temporary first, so a call that returns false leaves the dialog's data set empty.
        if (m_bagc && m_sunucu.faturaGetir) {
            DataSet t;
            if (m_sunucu.faturaGetir(*m_bagc, carino, idno, t))
                d.fatura->copyFrom(t);
        }
        if (m_bagc && m_sunucu.faturaAltGetir) {
            DataSet t;
            if (m_sunucu.faturaAltGetir(*m_bagc, idno, t))
                d.alt->copyFrom(t);
        }
    } catch (...) {
        // An error is shown, but the dialog still opens with whatever loaded. For example, if
        // faturaGetir succeeded and faturaAltGetir threw, the lines are shown but the totals stay
        // blank.
        shell::GenelHataGoster(std::current_exception());
    }
    // Fitting and the labels must see the loaded data, so EnIyile comes after both fetches.
    d.EnIyile();
    faturaCalistir(d);
}

void CariEkstre::TahsilatGoster(int idno)
{
    Tayrinti_tahsilat d(m_yer.pencere);
    try {
        // The same pattern as the invoice: the fetch is skipped without a connection or server
        // function, and a false return leaves TAH empty.
        if (m_bagc && m_sunucu.tahsilat) {
            DataSet t;
            if (m_sunucu.tahsilat(*m_bagc, idno, t))
                d.TAH->copyFrom(t);
        }
    } catch (...) {
        shell::GenelHataGoster(std::current_exception());
    }
    d.EnIyile();
    tahsilatCalistir(d);
}

}  // namespace varo::gecmis
