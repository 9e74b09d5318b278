/*
 * Puts a search row and a read-only four-column grid on a tab, and runs a code lookup on the pool
 * that refills the grid's data set. Enter in the edit, caught by the event filter, starts
 * VaroOrjinalAra. It disables the edit and grid and detaches the data source; the shell::Yukle
 * callback then puts all of them back, on success and on failure alike. While a search runs the
 * edit stays disabled, and both VaroOrjinalAra and sSpeedButton3Click use that state to do
 * nothing.
 */
#include "catalogue/fiyatlistesi.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace varo::katalog {

FiyatListesi::FiyatListesi(shell::TsTabSheet *sayfa, shell::TMesgulAnimasyonu *gif, QObject *parent)
    : QObject(parent), m_gif(gif)
{
    auto *ust = new QWidget(sayfa);
    auto *satir = new QHBoxLayout(ust);
    satir->setContentsMargins(4, 4, 4, 4);
    varoedit = new QLineEdit(ust);
    varoedit->setObjectName(QStringLiteral("varoedit"));
    QFont f = varoedit->font();
    f.setPixelSize(20);
    varoedit->setFont(f);
    varoedit->setMinimumWidth(320);
    varoedit->setAccessibleName(QStringLiteral("Orjinal fiyat arama"));
    // Upper case as typed, no letter folding.
    connect(varoedit, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString u = t.toUpper();
        if (u != t) {
            const int p = varoedit->cursorPosition();
            varoedit->setText(u);
            varoedit->setCursorPosition(p);
        }
    });
    // The filter sees key presses before the edit does, so Enter can be taken here and never reach
    // the edit.
    varoedit->installEventFilter(this);
    sSpeedButton3 = new QToolButton(ust);
    sSpeedButton3->setObjectName(QStringLiteral("sSpeedButton3"));
    sSpeedButton3->setText(QStringLiteral("Temizle"));
    sSpeedButton3->setToolTip(QStringLiteral("Temizle"));
    connect(sSpeedButton3, &QToolButton::clicked, this, &FiyatListesi::sSpeedButton3Click);
    satir->addWidget(varoedit);
    satir->addWidget(sSpeedButton3);
    satir->addStretch(1);

    VAROLISTE = new DataSet(this);
    VAROLISTE->setObjectName(QStringLiteral("VAROLISTE"));
    DataSource_VAROLISTE = new DataSource(VAROLISTE, this);
    cxGrid7DBTableView1 = new GridView(sayfa);
    cxGrid7DBTableView1->setObjectName(QStringLiteral("cxGrid7DBTableView1"));
    // Four columns share the whole width, the description taking most of it,
    // so that long names are not cut in a wide window.
    cxGrid7DBTableView1->setColumns({col(QStringLiteral("KOD"), QStringLiteral("Kod"), 2).withWidth(150),
                                     col(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 3).withWidth(500),
                                     col(QStringLiteral("KDVHARIC"), QStringLiteral("KDV Hariç"), 2).right().withWidth(130),
                                     col(QStringLiteral("KDVDAHIL"), QStringLiteral("KDV Dahil"), 2).right().withWidth(130)});
    cxGrid7DBTableView1->setColumnAutoWidth(true);
    cxGrid7DBTableView1->setSummaries({{QStringLiteral("KOD"), SummaryKind::Count}});
    cxGrid7DBTableView1->setReadOnly(true);
    cxGrid7DBTableView1->setIncrementalSearch(true);
    cxGrid7DBTableView1->setFooterVisible(true);
    cxGrid7DBTableView1->setDataSource(DataSource_VAROLISTE);
    // With no page, the row and grid are made without a parent, nothing is laid out and the show
    // hook is not connected.
    if (sayfa) {
        // An existing page layout is reused, otherwise a vertical one is made.
        QLayout *l = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(ust);
        l->addWidget(cxGrid7DBTableView1);
        // Each time the tab is shown the previous code is selected, so typing replaces it.
        connect(sayfa, &shell::TsTabSheet::OnShow, this, [this] {
            varoedit->selectAll();
            varoedit->setFocus();
        });
    }
}

bool FiyatListesi::eventFilter(QObject *o, QEvent *e)
{
    if (o == varoedit && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Enter is always consumed, and with blank or only-space text it does nothing, so an empty
        // lookup is never sent.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (!varoedit->text().trimmed().isEmpty())
                VaroOrjinalAra();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void FiyatListesi::VaroOrjinalAra()
{
    if (!varoedit->isEnabled())
        return;
    if (m_gif)
        m_gif->show();
    cxGrid7DBTableView1->setEnabled(false);
    // The grid is detached and held in an update while VAROLISTE is replaced, so it neither paints
    // nor reads the set half-filled; the callback calls endUpdate and reattaches on every path.
    cxGrid7DBTableView1->setDataSource(nullptr);
    cxGrid7DBTableView1->beginUpdate();
    varoedit->setEnabled(false);
    // The body is made now on the UI thread from the current text; the callback gets the filled
    // set and a non-null exception pointer when the body threw.
    shell::Yukle<DataSet>(
        shell::GovdeHazirla(varodeAra, "no lookup", varoedit->text()),
        [this](DataSet &sonuc, std::exception_ptr hata) {
            const bool hatali = bool(hata);
            if (!hatali) {  // on failure the list keeps what it held
                // Controls are disabled for the copy so bound views are not refreshed row by row;
                // first() leaves the cursor on the first row.
                VAROLISTE->disableControls();
                VAROLISTE->copyFrom(sonuc);
                shell::ParaFormatiUygula(VAROLISTE);
                VAROLISTE->first();
                VAROLISTE->enableControls();
            }
            cxGrid7DBTableView1->setDataSource(DataSource_VAROLISTE);
            cxGrid7DBTableView1->endUpdate();
            cxGrid7DBTableView1->setEnabled(true);
            if (m_gif)
                m_gif->hide();
            varoedit->setEnabled(true);
            varoedit->setFocus();
            varoedit->selectAll();
            // The error is shown only after the widgets are usable again, and aramaBitti comes
            // last, so listeners see the restored window.
            if (hatali)
                shell::Bildir(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), shell::mtError);
            emit aramaBitti(hatali);
        },
        this);
}

void FiyatListesi::sSpeedButton3Click()
{
    if (!varoedit->isEnabled())
        return;
    // An inactive set, before any search, is left alone; only the text is cleared.
    if (VAROLISTE->isActive())
        VAROLISTE->emptyDataSet();
    varoedit->clear();
    varoedit->selectAll();
    varoedit->setFocus();
}

}  // namespace varo::katalog
