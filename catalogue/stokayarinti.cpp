/*
 * Builds the add-to-basket dialog, with item labels, a picture, a quantity spin, five money edits
 * and two buttons. doldur copies a SepeteEkleGorunum into the labels and into m_fiyat, and yaz
 * pushes m_fiyat out to the edits. Each key release in a money edit recomputes the totals through
 * TutarHesapla, and a quantity change goes through FiyatSatiri::adetDegistir. When prices are
 * editable, accept runs girisHatasi before closing, and the caller then reads miktar, birimFiyat
 * and indirimOrani.
 */
#include "catalogue/stokayarinti.h"

#include "shell/mesajkutusu.h"
#include "protocol/numberformat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Q_INIT_RESOURCE is called from global scope because the macro cannot be used inside a namespace.
// The constructor calls this function so that the ":/katalog" arrow images in the spin's style
// sheet load.
static void initKatalogKaynaklari() { Q_INIT_RESOURCE(katalog); }

namespace varo::katalog {

static const QString kParaBicimi = QStringLiteral("#,###,##0.00");

// accept shows these messages through shell::Bildir when girisHatasi returns them.
const QString Tstokayarinti::kGecersizSayi = QStringLiteral("Fiyat ve indirim oranı sayı olmalıdır (örnek: 12,50) !");
const QString Tstokayarinti::kEksiDeger =
    QStringLiteral("Fiyat, indirim oranı ve tutar eksi olamaz; indirim oranı 100'ü geçemez !");

ParaKutusu::ParaKutusu(const QString &ad, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(ad);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The edit starts read-only; doldur opens the price and discount edits only when the view's
    // fiyatAcik is set.
    setReadOnly(true);
    setDeger(0);
}

double ParaKutusu::deger() const
{
    // Untouched, the edit holds more than it shows: a campaign discount such
    // as 20.0049 % reads back as 20,00 and would move the net price.
    if (text() == formatFloat(kParaBicimi, m_deger, turkishLocale()))
        return m_deger;
    // Text that does not parse leaves m_deger as it was, so the running totals keep the last good
    // value. m_deger is mutable so that this const read can store the parse.
    if (const auto v = paraMetniOku(text()))
        m_deger = *v;
    return m_deger;
}

// gecerli is checked separately, because deger hides a failed parse behind the last good value.
bool ParaKutusu::gecerli() const { return paraMetniOku(text()).has_value(); }

void ParaKutusu::setDeger(double v)
{
    m_deger = v;
    setText(formatFloat(kParaBicimi, v, turkishLocale()));
}

namespace {

QPixmap varsayilanResim()
{
    // The placeholder has the same 320×240 size as Image1's minimum.
    QPixmap pm(320, 240);
    pm.fill(QColor(0xF2, 0xF5, 0xF9));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xB8), 6));
    p.drawEllipse(QPoint(160, 105), 55, 55);
    p.drawEllipse(QPoint(160, 105), 18, 18);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRect(0, 180, 320, 40), Qt::AlignCenter, QStringLiteral("Resim yok"));
    return pm;
}

QLabel *baslik(const QString &t, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *deger(const char *ad, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(ad));
    // Plain text makes server strings show literally, never as rich text.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

Tstokayarinti::Tstokayarinti(QWidget *parent) : QDialog(parent)
{
    initKatalogKaynaklari();
    setObjectName(QStringLiteral("Tstokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    auto *dikey = new QVBoxLayout(this);

    auto *ust = new QGridLayout;
    barkod = deger("barkod", this);
    adi = deger("adi", this);
    finishkod = deger("finishkod", this);
    marka = deger("marka", this);
    model = deger("model", this);
    int r = 0;
    for (auto [t, l] : {std::pair{"Barkod:", barkod}, {"Açıklama:", adi}, {"Finish Kod:", finishkod},
                        {"Marka:", marka}, {"Model:", model}}) {
        ust->addWidget(baslik(QString::fromUtf8(t), this), r, 0);
        ust->addWidget(l, r++, 1);
    }
    ust->setColumnStretch(1, 1);
    dikey->addLayout(ust);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(320, 240);
    m_resim = varsayilanResim();
    dikey->addWidget(Image1, 1);

    adet = new QSpinBox(this);
    adet->setObjectName(QStringLiteral("adet"));
    // The spin uses the same bounds that FiyatSatiri::adetDegistir clamps to.
    adet->setRange(enAzAdet, enCokAdet);
    adet->setValue(1);
    // Once the window's style sheet frames the box, its step buttons are drawn
    // from the sheet too and come out blank unless they are given arrows.
    adet->setStyleSheet(QStringLiteral(
        "QSpinBox { padding-right: 18px; }"
        "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: padding; width: 18px;"
        " background: #e8f0fb; border-left: 1px solid #8daed8; }"
        "QSpinBox::up-button { subcontrol-position: top right; border-bottom: 1px solid #8daed8; }"
        "QSpinBox::down-button { subcontrol-position: bottom right; }"
        "QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #ffe9a8; }"
        "QSpinBox::up-arrow { image: url(:/katalog/yukari.svg); width: 9px; height: 6px; }"
        "QSpinBox::down-arrow { image: url(:/katalog/asagi.svg); width: 9px; height: 6px; }"));
    birimfiyat = new ParaKutusu(QStringLiteral("birimfiyat"), this);
    indoran = new ParaKutusu(QStringLiteral("indoran"), this);
    indtutar = new ParaKutusu(QStringLiteral("indtutar"), this);
    kdvdahiltutar = new ParaKutusu(QStringLiteral("kdvdahiltutar"), this);
    geneltutar = new ParaKutusu(QStringLiteral("geneltutar"), this);
    indirimoran = new QLabel(QStringLiteral("İndirim:"), this);
    indirimoran->setObjectName(QStringLiteral("indirimoran"));
    indirimoran->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *fiyatlar = new QGridLayout;
    // Each box is named after its label for screen readers; the boxes
    // without a label of their own get a name that says what they hold.
    const auto etiketli = [this](const QString &metin, QWidget *kutu) {
        QLabel *l = baslik(metin, this);
        l->setBuddy(kutu);
        kutu->setAccessibleName(QString(metin).remove(QLatin1Char(':')));
        return l;
    };
    fiyatlar->addWidget(etiketli(QStringLiteral("Adet:"), adet), 0, 0);
    fiyatlar->addWidget(adet, 0, 1);
    fiyatlar->addWidget(etiketli(QStringLiteral("Fiyat:"), birimfiyat), 0, 2);
    fiyatlar->addWidget(birimfiyat, 0, 3);
    indirimoran->setBuddy(indoran);
    indoran->setAccessibleName(QStringLiteral("İndirim oranı"));
    fiyatlar->addWidget(indirimoran, 1, 0);
    fiyatlar->addWidget(indoran, 1, 1);
    indtutar->setAccessibleName(QStringLiteral("İndirimli fiyat"));
    fiyatlar->addWidget(indtutar, 1, 3);
    fiyatlar->addWidget(etiketli(QStringLiteral("KDV Dahil:"), kdvdahiltutar), 2, 0);
    fiyatlar->addWidget(kdvdahiltutar, 2, 1);
    fiyatlar->addWidget(etiketli(QStringLiteral("Tutar:"), geneltutar), 2, 2);
    fiyatlar->addWidget(geneltutar, 2, 3);
    dikey->addLayout(fiyatlar);

    auto *tuslar = new QHBoxLayout;
    ParcaliTus1 = new QPushButton(QStringLiteral("Sipariş ekle"), this);
    ParcaliTus1->setObjectName(QStringLiteral("ParcaliTus1"));
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    ParcaliTus2->setObjectName(QStringLiteral("ParcaliTus2"));
    // With no auto-default button, Enter is not taken by a button, and the event filter decides
    // what Enter does in each field.
    ParcaliTus1->setAutoDefault(false);
    ParcaliTus2->setAutoDefault(false);
    tuslar->addStretch(1);
    tuslar->addWidget(ParcaliTus1);
    tuslar->addWidget(ParcaliTus2);
    dikey->addLayout(tuslar);

    connect(ParcaliTus1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ParcaliTus2, &QPushButton::clicked, this, &QDialog::reject);
    connect(adet, &QSpinBox::valueChanged, this, [this](int q) {
        // While doldur sets the spin, this handler is skipped so m_fiyat is not recomputed from a
        // half-filled dialog; doldur calls yaz itself afterwards.
        if (m_dolduruluyor)
            return;
        m_fiyat.adetDegistir(q);
        yaz();
    });
    // The filters route Enter presses and money-edit key releases to eventFilter.
    adet->installEventFilter(this);
    for (ParaKutusu *k : {birimfiyat, indoran, indtutar, kdvdahiltutar, geneltutar})
        k->installEventFilter(this);
    resmiOlcekle();
    adet->setFocus();
}

void Tstokayarinti::doldur(const SepeteEkleGorunum &g)
{
    barkod->setText(g.barkod);
    adi->setText(g.adi);
    finishkod->setText(g.finishkod);
    marka->setText(g.marka);
    model->setText(g.model);
    indirimoran->setText(g.indirimBasligi);
    birimfiyat->setReadOnly(!g.fiyatAcik);
    indoran->setReadOnly(!g.fiyatAcik);
    m_fiyat = g.fiyat;
    m_dolduruluyor = true;
    adet->setValue(m_fiyat.adet);
    m_dolduruluyor = false;
    yaz();
}

bool Tstokayarinti::resimGoster(const QByteArray &resim)
{
    QPixmap pm;
    if (!pm.loadFromData(resim))
        return false;
    m_resim = pm;
    resmiOlcekle();
    return true;
}

void Tstokayarinti::resmiOlcekle()
{
    // The target size is the label's size, capped at the image's size raised to at least 320×240.
    // Example: a 100×80 image in a 400×300 label gets a cap of 320×240 and scales to 300×240 with
    // its aspect kept.
    Image1->setPixmap(m_resim.scaled(Image1->size().boundedTo(m_resim.size().expandedTo(Image1->minimumSize())),
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tstokayarinti::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    resmiOlcekle();
}

double Tstokayarinti::miktar() const
{
    bool ok = false;
    // The spin's text is parsed with turkishLocale, and spin's integer value is the fallback when
    // that text does not parse.
    const double v = turkishLocale().toDouble(adet->cleanText(), &ok);
    return ok ? v : double(adet->value());
}

double Tstokayarinti::birimFiyat() const { return birimfiyat->deger(); }
double Tstokayarinti::indirimOrani() const { return indoran->deger(); }

void Tstokayarinti::GenelTutarHesapla()
{
    m_fiyat.GenelTutarHesapla();
    yaz();
}

void Tstokayarinti::TutarHesapla()
{
    // Only the three derived edits are rewritten, so the price and discount text the user is
    // typing is not reformatted under the cursor.
    m_fiyat.birimfiyat = birimfiyat->deger();
    m_fiyat.indoran = indoran->deger();
    m_fiyat.TutarHesapla();
    indtutar->setDeger(m_fiyat.indtutar);
    kdvdahiltutar->setDeger(m_fiyat.kdvdahiltutar);
    geneltutar->setDeger(m_fiyat.geneltutar);
}

void Tstokayarinti::yaz()
{
    birimfiyat->setDeger(m_fiyat.birimfiyat);
    indoran->setDeger(m_fiyat.indoran);
    indtutar->setDeger(m_fiyat.indtutar);
    kdvdahiltutar->setDeger(m_fiyat.kdvdahiltutar);
    geneltutar->setDeger(m_fiyat.geneltutar);
}

QString Tstokayarinti::girisHatasi() const
{
    if (!birimfiyat->gecerli() || !indoran->gecerli())
        return kGecersizSayi;
    // The check works on a copy, so calling it never changes m_fiyat.
    FiyatSatiri f = m_fiyat;
    f.birimfiyat = birimfiyat->deger();
    f.indoran = indoran->deger();
    f.TutarHesapla();
    if (f.birimfiyat < 0 || f.indoran < 0 || f.indoran > 100 || f.indtutar < 0 || f.geneltutar < 0 || miktar() <= 0)
        return kEksiDeger;
    return {};
}

void Tstokayarinti::accept()
{
    // Only the editable fields can hold such values; the read-only ones show
    // what the server priced.
    const QString hata = birimfiyat->isReadOnly() ? QString() : girisHatasi();
    if (!hata.isEmpty()) {
        shell::Bildir(hata, shell::mtWarning);
        // Focus returns to the price with its text selected, ready to be retyped.
        birimfiyat->setFocus();
        birimfiyat->selectAll();
        return;
    }
    QDialog::accept();
}

void Tstokayarinti::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // On show, the line total is taken from kdvlifiyat times the quantity and every edit is
    // refreshed through yaz, before any typing triggers TutarHesapla.
    GenelTutarHesapla();
    adet->setFocus();
    adet->selectAll();
}

bool Tstokayarinti::eventFilter(QObject *o, QEvent *e)
{
    const bool enter = [e] {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(e)->key();
        return k == Qt::Key_Return || k == Qt::Key_Enter;
    }();
    // Enter on the quantity tries to close the dialog, and accept's checks still apply.
    if (enter && o == adet) {
        accept();  // checked there
        return true;
    }
    // Enter moves the user back and forth between the price and discount edits, selecting the text
    // in the edit it moves to.
    if (enter && o == birimfiyat) {
        indoran->setFocus();
        indoran->selectAll();
        return true;
    }
    if (enter && o == indoran) {
        birimfiyat->selectAll();
        birimfiyat->setFocus();
        return true;
    }
    // Any key release in any money edit, including a read-only one, recomputes the totals from the
    // edits' current values.
    if (e->type() == QEvent::KeyRelease && qobject_cast<ParaKutusu *>(o))
        TutarHesapla();
    return QDialog::eventFilter(o, e);
}

}  // namespace varo::katalog
