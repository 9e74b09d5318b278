/*
 * The stock search tab puts a search box with "Ara" and "Temizle" into the host window's search
 * bar, and a grid with a popup menu and a limit notice onto the stock list page. A search runs
 * from aramaBaslat through shell::Yukle with the body from stokAraVaro; its completion copies the
 * rows into stok, sets the caption, count and notice, and gives the box back. m_suruyor and the
 * disabled box allow one search at a time. m_cariSayaci lets a result that comes back after
 * cariDegisti be dropped. A double click, row activation or "Sepete Ekle" either changes the
 * basket line already holding the stock or adds the stock to the basket.
 */
#include "catalogue/stoksekmesi.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "catalogue/aramametni.h"
#include "catalogue/stokkolonlari.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "protocol/numberformat.h"
#include "protocol/stokaramasiniri.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace varo::katalog {

const QString StokSekmesi::kBaglantiHatasi = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
const QString StokSekmesi::kBaslik = QStringLiteral("Stok\r\nListesi");
const QString StokSekmesi::kBosBaslik = QStringLiteral("Stok Listesi");

// The count is written with the Turkish locale, so large numbers get that locale's digit grouping.
QString StokSekmesi::siniriAsanAramaYazisi(int gosterilen)
{
    return QStringLiteral("Aramanıza uyan kayıtların yalnızca ilk %1 tanesi gösteriliyor. "
                          "Aradığınızı bulmak için aramanızı daraltınız (marka, model veya parça adı ekleyiniz).")
        .arg(turkishLocale().toString(gosterilen));
}

// The box and buttons are made even when no search bar is given, so every method can use araedit
// and the buttons without checking; they are placed only when the bar exists.
StokSekmesi::StokSekmesi(const StokSekmesiYeri &yer, StokSekmesiIslemleri islemler, QObject *parent)
    : QObject(parent), aramaSiniri(kStokAramaSiniri), m_yer(yer), m_islem(std::move(islemler))
{
    QWidget *cubuk = m_yer.aramaCubugu ? m_yer.aramaCubugu->parentWidget() : nullptr;
    araedit = new QLineEdit(cubuk);
    araedit->setObjectName(QStringLiteral("araedit"));
    QFont f = araedit->font();
    f.setPixelSize(20);
    araedit->setFont(f);
    araedit->setMinimumWidth(320);
    araedit->setAccessibleName(QStringLiteral("Stok arama"));
    araedit->setPlaceholderText(QStringLiteral("Stok kodu, barkod, OEM no veya açıklama"));
    // Enter and typed characters reach eventFilter before the edit handles them.
    araedit->installEventFilter(this);
    SpeedButton2 = new QToolButton(cubuk);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Ara"));
    SpeedButton2->setToolTip(QStringLiteral("Ara"));
    SpeedButton1 = new QToolButton(cubuk);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Temizle"));
    SpeedButton1->setToolTip(QStringLiteral("Temizle"));
    if (m_yer.aramaCubugu) {
        // Indices 0, 1 and 2 put the box, "Ara" and "Temizle" in that order in front of whatever
        // the bar already holds.
        m_yer.aramaCubugu->insertWidget(0, araedit);
        m_yer.aramaCubugu->insertWidget(1, SpeedButton2);
        m_yer.aramaCubugu->insertWidget(2, SpeedButton1);
    }
    connect(SpeedButton2, &QToolButton::clicked, this, &StokSekmesi::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &StokSekmesi::SpeedButton1Click);
    // Upper case and the letter mapping hold however the text came in
    // (typed, pasted, dropped, put there by the program); the mapping keeps
    // the length, so the cursor stays where it was.
    connect(araedit, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString eslenen = aramaMetniYaz(t);
        // setText raises textChanged again; the second pass finds the text already mapped and
        // stops here, so the handler does not recurse.
        if (eslenen == t)
            return;
        const int imlec = araedit->cursorPosition();
        araedit->setText(eslenen);
        araedit->setCursorPosition(imlec);
    });

    // Started by aramaBaslat and stopped by its completion; if the timeout still comes, it shows
    // the ring only while m_suruyor is set.
    m_mesgulZamani.setSingleShot(true);
    m_mesgulZamani.setInterval(kMesgulGecikmesiMs);
    connect(&m_mesgulZamani, &QTimer::timeout, this, [this] {
        if (m_suruyor && m_yer.gifstokara)
            m_yer.gifstokara->show();
    });
    // DataSource1 binds stok to the grid; a search detaches the grid and its completion attaches
    // it again.
    stok = new DataSet(this);
    stok->setObjectName(QStringLiteral("stok"));
    DataSource1 = new DataSource(stok, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    izgaraKur();
    if (m_yer.sstoklistesi) {
        connect(m_yer.sstoklistesi, &shell::TsTabSheet::OnShow, this, [this] {
            // Focus and selection are taken only when the window is active.
            if (araedit->window()->isActiveWindow()) {
                araedit->selectAll();
                araedit->setFocus();
            }
        });
    }
}

StokSekmesi::~StokSekmesi() = default;

void StokSekmesi::izgaraKur()
{
    // A null page leaves the grid and notice without parent or layout. Otherwise the page's own
    // layout is reused, or a vertical one is made, with the grid above the notice and no margins.
    QWidget *sayfa = m_yer.sstoklistesi;
    cxGrid1DBTableView1 = new GridView(sayfa);
    auto *g = cxGrid1DBTableView1;
    g->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    aramaSiniriYazisi = new QLabel(sayfa);
    aramaSiniriYazisi->setObjectName(QStringLiteral("aramaSiniriYazisi"));
    aramaSiniriYazisi->setWordWrap(true);
    aramaSiniriYazisi->setStyleSheet(QStringLiteral("QLabel { background: #fff4ce; color: #5c4400; padding: 4px 8px; }"));
    aramaSiniriYazisi->hide();
    if (sayfa) {
        QLayout *l = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(g);
        l->addWidget(aramaSiniriYazisi);
    }
    g->setColumns(stokKolonlari(StokIzgarasi::StokListesi));
    g->setSummaries({{QStringLiteral("FINISHKOD"), SummaryKind::Count},
                     {QStringLiteral("BARKOD"), SummaryKind::Count},
                     {QStringLiteral("OEM1"), SummaryKind::Count}});
    listeIzgarasiAyarla(g, 50);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);  // the grid's own font, not the window's bold one
    g->setGridFont(f);
    g->setDataSource(DataSource1);

    // "Sepete Ekle" runs the same handler as a double click, so menu and grid act alike.
    popstok = new QMenu(g);
    popstok->setObjectName(QStringLiteral("popstok"));
    popstok->addAction(QStringLiteral("Sepete Ekle"), this, &StokSekmesi::cxGrid1DBTableView1DblClick)
        ->setObjectName(QStringLiteral("S2"));
    popstok->addAction(QStringLiteral("Sipariş Bakiyeleriniz"), this, [this] {
        if (m_islem.siparisBakiyeleriAc)
            m_islem.siparisBakiyeleriAc();
    })->setObjectName(QStringLiteral("B1"));
    popstok->addAction(QStringLiteral("Siparişleri Göster"), this, &StokSekmesi::s3Click)
        ->setObjectName(QStringLiteral("s3"));
    g->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popstok->popup(cxGrid1DBTableView1->table()->viewport()->mapToGlobal(p)); });
    connect(g, &GridView::rowDoubleClicked, this, [this](int) { cxGrid1DBTableView1DblClick(); });
    connect(g, &GridView::rowActivated, this, [this](int) { cxGrid1DBTableView1DblClick(); });
    // While a search runs the box is disabled and resizes do not refit; the completion calls
    // StokKolonGenislikleri itself.
    connect(g, &GridView::resized, this, [this] {
        if (araedit->isEnabled())
            StokKolonGenislikleri();
    });
}

bool StokSekmesi::aramaSuruyor() const { return m_suruyor; }

// Enter starts a search and is swallowed. A printable key without Ctrl or Alt is inserted already
// mapped. Shortcuts such as paste pass on, and their text is mapped by the textChanged handler
// instead.
bool StokSekmesi::eventFilter(QObject *o, QEvent *e)
{
    if (o == araedit && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            aramaBaslat();
            return true;
        }
        const QString t = k->text();
        if (!t.isEmpty() && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            araedit->insert(aramaMetniYaz(t));
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void StokSekmesi::sekmeBasligi(const QString &baslik)
{
    // The tab index is looked up each time with indexOf, so it holds even if pages move.
    if (m_yer.sayfalar && m_yer.sstoklistesi)
        m_yer.sayfalar->setTabText(m_yer.sayfalar->indexOf(m_yer.sstoklistesi), baslik);
}

void StokSekmesi::aramaBaslat()
{
    // Ignored while a search runs; the disabled box stands for the same state when the call comes
    // from outside.
    if (m_suruyor || !araedit->isEnabled())
        return;
    if (m_yer.sayfalar && m_yer.sstoklistesi && m_yer.sayfalar->activePage() != m_yer.sstoklistesi)
        m_yer.sayfalar->setActivePage(m_yer.sstoklistesi);
    // Too short a text is refused before anything is locked, so nothing has to be undone.
    if (!aramaYapilabilir(araedit->text())) {
        shell::Bildir(kisaAramaUyarisi(), shell::mtWarning);
        return;
    }
    m_suruyor = true;
    araedit->setEnabled(false);
    // The busy ring only for a search that keeps the user waiting: shown at
    // once, it would relayout the search bar and paint twice for an answer
    // that is there in a few milliseconds.
    if (m_yer.gifstokara)
        m_mesgulZamani.start();
    // Detach, update and filter reset come before the request. The completion attaches and ends
    // the update whether the search failed or not, so each beginUpdate is matched.
    cxGrid1DBTableView1->setDataSource(nullptr);
    cxGrid1DBTableView1->beginUpdate();
    cxGrid1DBTableView1->clearFilters();

    // The code untrimmed: the server gets what was typed.
    const int cari = m_cariSayaci;
    shell::Yukle<DataSet>(
        shell::GovdeHazirla(m_islem.stokAraVaro, "no search", araedit->text()),
        [this, cari](DataSet &sonuc, std::exception_ptr hata) {
            const bool hatali = bool(hata);
            araedit->setEnabled(true);
            // Rows priced for a customer no longer acted for are not shown.
            if (!hatali && cari == m_cariSayaci) {
                // Controls stay off while the rows are copied and money columns are formatted, so
                // the grid sees only the finished table.
                stok->disableControls();
                stok->copyFrom(sonuc);
                shell::ParaFormatiUygula(stok);
                stok->enableControls();
                if (m_yer.sstoklistesi)
                    m_yer.sstoklistesi->setBagTag(stok->recordCount());
                // The server stops at its limit: a full list may hide the item sought.
                const bool kesildi = stok->recordCount() >= aramaSiniri;
                if (kesildi)
                    aramaSiniriYazisi->setText(siniriAsanAramaYazisi(stok->recordCount()));
                aramaSiniriYazisi->setVisible(kesildi);
                // A failed search or "Temizle" left the one-line caption behind.
                sekmeBasligi(kBaslik);
            }
            cxGrid1DBTableView1->setDataSource(DataSource1);
            cxGrid1DBTableView1->endUpdate();
            araedit->selectAll();
            araedit->setFocus();
            m_mesgulZamani.stop();
            if (m_yer.gifstokara)
                m_yer.gifstokara->hide();
            // Cleared before the error notice and aramaBitti, and the box is already enabled, so
            // their handlers can start a new search.
            m_suruyor = false;
            // A failure empties the list, shows the one-line caption and hides the notice, even
            // when the search began for an earlier customer.
            if (hatali) {
                shell::Bildir(kBaglantiHatasi, shell::mtError);
                if (stok->isActive())
                    stok->emptyDataSet();
                sekmeBasligi(kBosBaslik);
                aramaSiniriYazisi->hide();
            }
            // Runs after every search; StokKolonGenislikleri returns early when grid width and
            // visible columns are unchanged.
            StokKolonGenislikleri();
            emit aramaBitti(hatali);
        },
        this);
}

void StokSekmesi::SpeedButton2Click()
{
    if (araedit->isEnabled())
        aramaBaslat();
}

void StokSekmesi::metniAra(const QString &metin)
{
    // During a search the box is disabled and the text is left as it is, so the running search's
    // text is not overwritten.
    if (!araedit->isEnabled())
        return;
    araedit->setText(metin);
    SpeedButton2Click();
}

void StokSekmesi::SpeedButton1Click()
{
    // "Temizle" does nothing while a search runs; the caption changes only when there was a list
    // to empty.
    if (!araedit->isEnabled())
        return;
    if (stok->isActive()) {
        stok->emptyDataSet();
        sekmeBasligi(kBosBaslik);
    }
    if (m_yer.sayfalar && m_yer.sstoklistesi && m_yer.sayfalar->activePage() != m_yer.sstoklistesi)
        m_yer.sayfalar->setActivePage(m_yer.sstoklistesi);
    cxGrid1DBTableView1->clearFilters();
    aramaSiniriYazisi->hide();
    araedit->clear();
    araedit->selectAll();
    araedit->setFocus();
}

void StokSekmesi::cxGrid1DBTableView1DblClick()
{
    // No focused row, no action.
    if (!cxGrid1DBTableView1->hasFocusedRecord())
        return;
    const int stokno = cxGrid1DBTableView1->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
    // stok is moved onto the row so it stands on the record being added.
    stok->locate(QStringLiteral("STOK_STOKNO"), stokno);
    DataSet *sepet = m_islem.sepet ? m_islem.sepet() : nullptr;
    // A missing or inactive basket is reloaded once, and the pointer is asked for again rather
    // than reused.
    if ((!sepet || !sepet->isActive()) && m_islem.sepetiYenile) {
        m_islem.sepetiYenile();
        sepet = m_islem.sepet ? m_islem.sepet() : nullptr;
    }
    // A stock already in the basket changes that line, by its SIRANO or 0 without the field,
    // instead of adding a second line.
    if (sepet && sepet->isActive() && sepet->findField(QStringLiteral("STOKNO"))
        && sepet->locate(QStringLiteral("STOKNO"), stokno)) {
        const Field *sira = sepet->findField(QStringLiteral("SIRANO"));
        if (m_islem.sepetSatiriDegistir)
            m_islem.sepetSatiriDegistir(sira ? int(sira->asInteger()) : 0);
        return;
    }
    if (m_islem.stoktanSepeteEkle)
        m_islem.stoktanSepeteEkle(stokno);
}

void StokSekmesi::s3Click()
{
    if (!cxGrid1DBTableView1->hasFocusedRecord())
        return;
    if (m_islem.tumSiparisleriAc)
        m_islem.tumSiparisleriAc(cxGrid1DBTableView1->focusedValue(QStringLiteral("STOK_STOKNO")).toInt());
}

void StokSekmesi::cariDegisti()
{
    // Bumping the counter makes any search still running drop its rows. The caption is not changed
    // here.
    ++m_cariSayaci;
    if (stok->isActive())
        stok->emptyDataSet();
    aramaSiniriYazisi->hide();
    if (m_yer.sstoklistesi)
        m_yer.sstoklistesi->setBagTag(0);
    if (m_yer.sayfalar && m_yer.sstoklistesi)
        m_yer.sayfalar->setActivePage(m_yer.sstoklistesi);
    araedit->selectAll();
    araedit->setFocus();
}

void StokSekmesi::StokKolonGenislikleri()
{
    // The widths follow from the grid's width and the columns on show; a
    // search that changes neither leaves them as they are.
    QString anahtar = QString::number(cxGrid1DBTableView1->width());
    for (const GridColumn &c : cxGrid1DBTableView1->columns())
        if (cxGrid1DBTableView1->isColumnVisible(c.field))
            anahtar += QLatin1Char('|') + c.field;
    if (anahtar == m_genislikAnahtari)
        return;
    m_genislikAnahtari = anahtar;
    cxGrid1DBTableView1->applyWidthRule(cxGrid1DBTableView1->scrollBarMarginRule());
}

}  // namespace varo::katalog
