/*
 * Builds the shared lower panel and fills it. The constructor lays out, left to right, an
 * order-information form, two read-only message boxes, a totals form and an empty button row; it
 * stores every value widget in a public member. `siparisBilgisiGoster` and `toplamlariGoster` only
 * set text on those members, so they must not be called before the constructor has run.
 * `dialogYeri` is a free helper that sizes the history dialogs from the screen.
 */
#include "history/siparisdip.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace varo::gecmis {

namespace {

// Each value label gets its object name, so `findChild` can find it by that name, and mouse
// selection, so the user can copy a shown value.
QLabel *degerEtiketi(const char *ad, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(ad));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The message boxes are read-only, so the notes are shown but cannot be edited in this panel.
QPlainTextEdit *notKutusu(const char *ad, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(ad));
    m->setReadOnly(true);
    return m;
}

}  // namespace

SiparisDipPaneli::SiparisDipPaneli(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("altpanel"));
    // The stretch factors given below (2, 2, 2 for information and both messages, 1 for totals)
    // split extra width 2:2:2:1; the button column gets none.
    auto *yatay = new QHBoxLayout(this);
    yatay->setContentsMargins(4, 4, 4, 4);

    auto *bilgi = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), this);
    auto *bf = new QFormLayout(bilgi);
    _sipdurun = degerEtiketi("_sipdurun", bilgi);
    _teslimcinsi = degerEtiketi("_teslimcinsi", bilgi);
    _kargocinsi = degerEtiketi("_kargocinsi", bilgi);
    _kargo = degerEtiketi("_kargo", bilgi);
    _veren = degerEtiketi("_veren", bilgi);
    bf->addRow(QStringLiteral("Sipariş Durumu:"), _sipdurun);
    bf->addRow(QStringLiteral("Teslim Cinsi:"), _teslimcinsi);
    bf->addRow(QStringLiteral("Kargo Cinsi:"), _kargocinsi);
    bf->addRow(QStringLiteral("Kargo:"), _kargo);
    bf->addRow(QStringLiteral("Veren:"), _veren);
    yatay->addWidget(bilgi, 2);

    auto *sizinKutu = new QGroupBox(QStringLiteral("Mesajınız:"), this);
    _sizin = notKutusu("_sizin", sizinKutu);
    (new QVBoxLayout(sizinKutu))->addWidget(_sizin);
    yatay->addWidget(sizinKutu, 2);
    auto *bizimKutu = new QGroupBox(QStringLiteral("Siparişi Alanın Notu:"), this);
    _bizim = notKutusu("_bizim", bizimKutu);
    (new QVBoxLayout(bizimKutu))->addWidget(_bizim);
    yatay->addWidget(bizimKutu, 2);

    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), this);
    auto *tf = new QFormLayout(tutar);
    aratoplaml = degerEtiketi("aratoplaml", tutar);
    indiriml = degerEtiketi("indiriml", tutar);
    nettutarl = degerEtiketi("nettutarl", tutar);
    vergil = degerEtiketi("vergil", tutar);
    geneltoplaml = degerEtiketi("geneltoplaml", tutar);
    // Right alignment lines the decimal parts of the five amounts up under each other.
    for (QLabel *l : {aratoplaml, indiriml, nettutarl, vergil, geneltoplaml})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bold font is copied from the grand-total label and reused for its caption, so caption
    // and value look the same.
    QFont kalin = geneltoplaml->font();
    kalin.setBold(true);
    geneltoplaml->setFont(kalin);
    tf->addRow(QStringLiteral("Toplam:"), aratoplaml);
    tf->addRow(QStringLiteral("İndirim Toplam:"), indiriml);
    tf->addRow(QStringLiteral("Ara Toplam:"), nettutarl);
    tf->addRow(QStringLiteral("Vergi:"), vergil);
    // The caption is a widget rather than a plain string so that it can carry the bold font.
    auto *genelBaslik = new QLabel(QStringLiteral("Genel Toplam:"), tutar);
    genelBaslik->setFont(kalin);
    tf->addRow(genelBaslik, geneltoplaml);
    yatay->addWidget(tutar, 1);

    // The stretch above `dugmeler` pushes the buttons to the bottom edge; callers add their own
    // buttons to `dugmeler`.
    auto *dugmeKolonu = new QVBoxLayout;
    dugmeler = new QHBoxLayout;
    dugmeKolonu->addStretch();
    dugmeKolonu->addLayout(dugmeler);
    yatay->addLayout(dugmeKolonu);
}

void SiparisDipPaneli::siparisBilgisiGoster(const TSiparisDipAyrinti &a)
{
    _sipdurun->setText(a.Durumu());
    _teslimcinsi->setText(a.TeslimCinsi());
    _kargocinsi->setText(a.KargoCinsi());
    _kargo->setText(a.Kargo());
    _veren->setText(a.Veren());
    _sizin->setPlainText(a.SizinMesaj());
    // Each call replaces the earlier text, so the panel can be refilled for another order.
    _bizim->setPlainText(bizimNotuIle(a.BizimMesaj(), a.SaticiNotu()));
}

void SiparisDipPaneli::toplamlariGoster(const Toplamlar &t)
{
    aratoplaml->setText(paraYazisi(t.aratoplam));
    indiriml->setText(paraYazisi(t.indirim));
    vergil->setText(paraYazisi(t.vergi));
    nettutarl->setText(paraYazisi(t.net));
    // The grand total goes through its own formatter, not `paraYazisi` like the other four
    // amounts.
    geneltoplaml->setText(genelToplamYazisi(t.genel));
}

QRect dialogYeri(int sol, const QScreen *ekran)
{
    if (!ekran)
        ekran = QGuiApplication::primaryScreen();
    // Without a given screen the primary screen is used, and with no screen at all a fixed
    // 1600×1000 size. Example: `sol` 50 on a 1920×1080 screen gives QRect(50, 50, 1820, 930).
    const QSize boy = ekran ? ekran->geometry().size() : QSize(1600, 1000);
    return QRect(sol, sol, boy.width() - 2 * sol, boy.height() - 150);
}

}  // namespace varo::gecmis
