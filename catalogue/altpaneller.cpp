/*
 * Builds the two bottom panels of the catalogue window: a legend row pairing each stock-state icon
 * with its caption, and a panel with an SVG strip above a scrolling text. Link clicks in the
 * scrolling text go to one shared opener, settable once for all panels, which falls back to the
 * desktop handler and reports failures. The scrolling text is later found again by its object name
 * to change its message.
 */
#include "catalogue/altpaneller.h"

#include "shell/mesajkutusu.h"
#include "catalogue/kayanyazi.h"
#include "grid/imagelist.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

// Registers the katalog resources; seritResmi calls it before reading ":/katalog/serit.svg" so
// that path resolves.
static void initKatalogKaynaklari() { Q_INIT_RESOURCE(katalog); }

namespace varo::katalog {

void durumAciklamasiKur(QWidget *Panel3)
{
    if (!Panel3)
        return;
    auto *l = qobject_cast<QHBoxLayout *>(Panel3->layout());
    // A widget holds only one layout, so a layout of another kind is deleted before the horizontal
    // one is installed.
    if (!l) {
        delete Panel3->layout();
        l = new QHBoxLayout(Panel3);
    }
    l->setContentsMargins(6, 0, 6, 0);
    l->setSpacing(2);
    auto yazi = [&](const QString &t) {
        auto *e = new QLabel(t, Panel3);
        e->setTextFormat(Qt::PlainText);
        l->addWidget(e);
    };
    yazi(QStringLiteral("Durum Açıklaması:    "));
    // Icon index of each state as the stock list draws it.
    const struct {
        int simge;
        const char *metin;
    } sira[] = {{0, " Stok mevcut  "}, {8, " Telefon Açınız  "}, {2, " Yolda  "},
                {5, " Tedarik Sürecinde "}, {1, " Özel Sipariş  "}, {4, " Yok  "}};
    for (const auto &s : sira) {
        auto *r = new QLabel(Panel3);
        r->setPixmap(stateImages().image(s.simge));
        l->addWidget(r);
        yazi(QString::fromUtf8(s.metin));
    }
    l->addStretch(1);
}

namespace {

QPixmap seritResmi()
{
    initKatalogKaynaklari();
    QSvgRenderer r(QStringLiteral(":/katalog/serit.svg"));
    // Falls back to 480x36 when the SVG reports no valid size, so the pixmap is never empty.
    QPixmap pm(r.defaultSize().isValid() ? r.defaultSize() : QSize(480, 36));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    r.render(&p);
    return pm;
}

}  // namespace

namespace {

BaglantiAcici &baglantiAcici()
{
    // Empty until setBaglantiAcici sets it; every panel shares this one opener.
    static BaglantiAcici a;
    return a;
}

}  // namespace

void setBaglantiAcici(BaglantiAcici acici) { baglantiAcici() = std::move(acici); }

void kayanYaziBaglantisiniAc(const QString &href)
{
    const QUrl adres = QUrl::fromUserInput(href.trimmed());
    const BaglantiAcici &a = baglantiAcici();
    // An invalid address skips opening and goes straight to the error message.
    const bool acildi = adres.isValid() && (a ? a(adres) : QDesktopServices::openUrl(adres));
    if (!acildi)
        shell::Bildir(QStringLiteral("Bağlantı açılamadı: ") + href, shell::mtError);
}

void kayanPanelKur(QWidget *Panel5)
{
    if (!Panel5)
        return;
    QLayout *eski = Panel5->layout();
    auto *l = qobject_cast<QVBoxLayout *>(eski);
    if (!l) {
        // A plain layout the frame may have put there is replaced; its
        // widgets (a fallback label) are no longer needed.
        if (eski) {
            // Empties the old layout; its widgets are only hidden and stay children of Panel5.
            while (QLayoutItem *it = eski->takeAt(0)) {
                if (it->widget())
                    it->widget()->hide();
                delete it;
            }
            delete eski;
        }
        l = new QVBoxLayout(Panel5);
    }
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *serit = new ResimSeridi(Panel5);
    serit->setResim(seritResmi());
    l->addWidget(serit);
    auto *yazi = new KayanYazi(Panel5);
    // Using yazi as the context ends the connection when the scrolling text is destroyed.
    QObject::connect(yazi, &KayanYazi::baglantiTiklandi, yazi, &kayanYaziBaglantisiniAc);
    l->addWidget(yazi, 1);
}

KayanYazi *kayanYazi(QWidget *pencere)
{
    // A null window gives null, so KayanYaziGoster then does nothing.
    return pencere ? pencere->findChild<KayanYazi *>(QStringLiteral("kayanyazi")) : nullptr;
}

void KayanYaziGoster(QWidget *pencere, const QString &metin)
{
    if (KayanYazi *k = kayanYazi(pencere))
        k->KayanYaziGoster(metin);
}

}  // namespace varo::katalog
