/*
 * Helpers shared by the history windows. GridYuklemesi runs a tab load in two halves. First, a
 * worker call fills a fresh DataSet over a connection copy. Then, on the UI thread, uygula copies
 * it into the tab's data, the grid is reattached and fitted, yerlestir and bitti run, and any
 * reload asked for meanwhile is started. m_suruyor and m_yeniden_istendi keep loads to one at a
 * time.
 */
#include "history/izgaraortak.h"

#include "grid/xlsxexport.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "server/connection.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <utility>

namespace varo::gecmis {

void disaAktar(QWidget *sahip, const GridView &g)
{
    const QString dosya = chooseSpreadsheetFile(sahip);
    if (dosya.isEmpty())
        return;
    // A failed write is shown as an error message, and nothing is returned to the caller.
    const ExportResult r = exportGridToXlsx(g, dosya);
    if (!r.ok)
        shell::Bildir(r.error, shell::mtError);
}

QLabel *degerEtiketi(const char *ad, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(ad));
    return l;
}

std::pair<QPushButton *, QPushButton *> kaydetKapatDugmeleri(QDialog *d, QBoxLayout *yer, std::function<void()> kaydet,
                                                              const char *kapatAdi)
{
    auto *kaydetDugmesi = new QPushButton(QStringLiteral("Excel Kaydet"), d);
    kaydetDugmesi->setObjectName(QStringLiteral("Button2"));
    auto *kapat = new QPushButton(QStringLiteral("Kapat"), d);
    kapat->setObjectName(QLatin1String(kapatAdi));
    yer->addWidget(kaydetDugmesi);
    yer->addWidget(kapat);
    QObject::connect(kapat, &QPushButton::clicked, d, &QDialog::accept);
    // With the dialog as context, both connections are dropped when it is destroyed.
    QObject::connect(kaydetDugmesi, &QPushButton::clicked, d, std::move(kaydet));
    return {kaydetDugmesi, kapat};
}

GridYuklemesi::GridYuklemesi(GridView *g, DataSource *kaynak, QObject *baglam, std::function<void()> yeniden)
    : m_g(g), m_kaynak(kaynak), m_baglam(baglam), m_yeniden(std::move(yeniden))
{
}

void GridYuklemesi::baslat(Getir getir, const Connection *bagc, int carino, Uygula uygula, Yerlestir yerlestir,
                           Bitti bitti)
{
    // Requests made while a load runs collapse into one flag, so three requests meanwhile give a
    // single reload.
    if (m_suruyor) {
        m_yeniden_istendi = true;
        return;
    }
    m_suruyor = true;
    if (mesgul)
        mesgul->show();
    m_g->setEnabled(false);
    // Detached before the worker starts, so the grid does not draw the tab's data while uygula
    // replaces it.
    m_g->setDataSource(nullptr);
    m_g->beginUpdate();
    // The clone is taken now, on the UI thread, and shared into the worker; with no connection,
    // the worker throws ConnectionError.
    std::shared_ptr<Connection> kopya = bagc ? bagc->CloneConnection() : nullptr;
    shell::Yukle<DataSet>(
        [getir = std::move(getir), kopya, carino](DataSet &sonuc) {
            if (!getir)
                throw std::runtime_error("no loader");
            if (!kopya)
                throw ConnectionError(kBaglantiKurulamiyor.toStdString());
            getir(*kopya, carino, sonuc);
        },
        [this, uygula = std::move(uygula), yerlestir = std::move(yerlestir),
         bitti = std::move(bitti)](DataSet &sonuc, std::exception_ptr hata) {
            const bool hatali = bool(hata);
            std::exception_ptr kalan;
            // uygula runs only on success. If it throws, the load still counts as succeeded for
            // bestFitColumns, yerlestir and bitti, and only GenelHataGoster reports it.
            if (!hatali && uygula) {
                try {
                    uygula(sonuc);
                } catch (...) {
                    // The busy state still ends; the error is shown after that.
                    kalan = std::current_exception();
                }
            }
            m_g->setDataSource(m_kaynak);
            m_g->endUpdate();
            m_g->setEnabled(true);
            // Dates and amounts readable in full.
            if (!hatali)
                m_g->bestFitColumns();
            if (yerlestir)
                yerlestir(hatali);
            if (mesgul)
                mesgul->hide();
            // Cleared before the messages, bitti and the reload, so a load started from any of
            // them runs instead of being held as a pending request.
            m_suruyor = false;
            // Any worker failure, a missing loader included, is shown as the connection message.
            if (hatali)
                shell::Bildir(kBaglantiKurulamiyor, shell::mtError);
            if (kalan)
                shell::GenelHataGoster(kalan);
            if (bitti)
                bitti(hatali);
            if (std::exchange(m_yeniden_istendi, false) && m_yeniden)
                m_yeniden();
        },
        m_baglam);
}

}  // namespace varo::gecmis
