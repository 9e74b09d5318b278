/*
 * Shows a dialog of announcements, one advert at a time. ReklamResmi paints the current picture,
 * fitted and then zoomed, and reports a left click. Tacilisreklam lays out the dialog, and Ac
 * opens it at position 1. REsimGoster fetches the count and one advert on a background task, then
 * applies the result back on the dialog. The m_yukleniyor flag blocks overlapping loads and
 * navigation until then. Every key press, on the dialog or any child, goes through tusIsle: arrows
 * step through the adverts, modifiers alone pass, and any other key closes. Clicking the picture
 * accepts when the advert carries a search text and rejects otherwise.
 */
#include "web/acilisreklam.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "catalogue/vitrin.h"
#include "web/webkurallari.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

namespace varo::web {

ReklamResmi::ReklamResmi(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cxImage1"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(200, 150);
}

void ReklamResmi::setResim(const QImage &resim)
{
    m_resim = resim;
    update();
}

void ReklamResmi::setYakinlik(int yuzde)
{
    // Clamped to 10–400 %; the dialog's slider only gives 50–300.
    m_yuzde = qBound(10, yuzde, 400);
    update();
}

// Example: an 800×600 picture in a 400×400 control fits as 400×300 at 100 %. At 200 % it is
// 800×600 drawn from (-200, -100), so the overflow is cut evenly on each side.
void ReklamResmi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (m_resim.isNull())
        return;
    // Fitted into the control at 100 %, then zoomed about the centre.
    QSizeF boy = QSizeF(m_resim.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    boy *= m_yuzde / 100.0;
    const QRectF hedef(QPointF((width() - boy.width()) / 2, (height() - boy.height()) / 2), boy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(hedef, m_resim);
}

void ReklamResmi::mouseReleaseEvent(QMouseEvent *e)
{
    // The release must fall inside the control, so dragging off it cancels the click as on a
    // button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit tiklandi();
}

// The dialog is created on the heap with AOwner as its Qt parent. Position 1 is set before the
// first load, which asks the server for index 0.
Tacilisreklam *Tacilisreklam::Ac(QWidget *AOwner, ReklamSunucusu sunucu)
{
    auto *d = new Tacilisreklam(AOwner, std::move(sunucu));
    d->sirasi = 1;
    d->REsimGoster(1);
    return d;
}

// The server is kept behind a shared pointer to const, so background loads can hold it after the
// dialog is gone.
Tacilisreklam::Tacilisreklam(QWidget *AOwner, ReklamSunucusu sunucu)
    : QDialog(AOwner), m_sunucu(std::make_shared<const ReklamSunucusu>(std::move(sunucu)))
{
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QStringLiteral("Duyurular"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(606, 480);

    auto *kok = new QVBoxLayout(this);
    kok->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont baslikYazisi = f;
    baslikYazisi.setPixelSize(16);
    Label1->setFont(baslikYazisi);
    kok->addWidget(Label1);

    cxImage1 = new ReklamResmi(this);
    kok->addWidget(cxImage1, 1);
    yakinlastir = new QSlider(Qt::Horizontal, this);
    yakinlastir->setObjectName(QStringLiteral("yakinlastir"));
    // 50–300 %, starting at 100 %, which is the fitted size.
    yakinlastir->setRange(50, 300);
    yakinlastir->setValue(100);
    yakinlastir->setFocusPolicy(Qt::NoFocus);
    yakinlastir->setToolTip(QStringLiteral("Yakınlaştır"));
    connect(yakinlastir, &QSlider::valueChanged, cxImage1, &ReklamResmi::setYakinlik);
    kok->addWidget(yakinlastir);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel1"));
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->setContentsMargins(0, 0, 0, 0);
    Button1 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QString(), alt);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Önceki"));
    Button2 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QString(), alt);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("Sonraki"));
    gifstokara = new shell::TMesgulAnimasyonu(alt);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->setVisible(false);
    Label2 = new QLabel(alt);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1xxx = new QPushButton(QStringLiteral("Kapat"), alt);
    Button1xxx->setObjectName(QStringLiteral("Button1xxx"));
    // With no default button and no focus on the buttons, Enter is not turned into a click; it
    // reaches tusIsle and closes like any other key.
    for (QPushButton *b : {Button1, Button2, Button1xxx}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    altDuzen->addWidget(Button1);
    altDuzen->addWidget(Button2);
    altDuzen->addWidget(gifstokara);
    altDuzen->addWidget(Label2);
    altDuzen->addStretch(1);
    altDuzen->addWidget(Button1xxx);
    kok->addWidget(alt);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxImage1, &ReklamResmi::tiklandi, this, &Tacilisreklam::cxImage1Click);

    // The form sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// For example, position 2 of 5 gives "2 / 5".
void Tacilisreklam::konumYaz() { Label2->setText(konumMetni(sirasi, adet)); }

void Tacilisreklam::REsimGoster(int i)
{
    // One load at a time: a second one could apply its advert after a later
    // one and leave the position text pointing at the wrong picture.
    if (m_yukleniyor)
        return;
    // Both arrows and the flag are released only by the completion callback.
    m_yukleniyor = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->setVisible(true);

    // Filled by the background body and read by the callback. A field left empty means that part
    // failed, so the callback applies only what arrived.
    struct Durum {
        int sira = 0;
        std::optional<int> adet;
        std::optional<AcilisReklami> reklam;
        QImage resim;
    };
    auto durum = std::make_shared<Durum>();
    durum->sira = i;
    // The body holds only the shared state and the server; the dialog may be
    // closed and freed while it runs.
    auto sunucu = m_sunucu;
    shell::Async([durum, sunucu] {
        // With no factory or no connection, nothing is filled; the callback still re-enables the
        // dialog.
        std::unique_ptr<ReklamBaglantisi> con = sunucu->baglan ? sunucu->baglan() : nullptr;
        if (!con)
            return;
        try {
            durum->adet = con->AcilisReklamAdet();
            // The server counts from 0, so position 1 asks for index 0. The count is stored before
            // this call, so it can be set even when the advert fails.
            AcilisReklami r = con->AcilisREklamVer(durum->sira - 1);
            QByteArray baytlar;
            // The picture comes as hex text holding JPEG bytes. If either decoding step fails, the
            // advert is dropped and the picture shown so far stays.
            if (!katalog::HexCoz(r.Resim, &baytlar))
                return;
            QImage resim;
            if (!resim.loadFromData(baytlar, "JPEG"))
                return;
            durum->resim = std::move(resim);
            durum->reklam = std::move(r);
        } catch (...) {
            // A broken advert leaves the dialog as it was.
        }
    }).Await(
        [this, durum] {
            // A count that arrived is applied even when the advert did not.
            if (durum->adet)
                adet = *durum->adet;
            if (durum->reklam) {
                Label1->setText(durum->reklam->Baslik);
                cxImage1->setResim(durum->resim);
                arama = durum->reklam->Arama;
                konumYaz();
            }
            Button1->setEnabled(true);
            Button2->setEnabled(true);
            gifstokara->setVisible(false);
            m_yukleniyor = false;
            emit yuklemeBitti();
        },
        this);
}

void Tacilisreklam::Button1Click()
{
    // Position 1 is the lower bound. The position text is written at once with the new number,
    // while the picture follows when the load ends.
    if (m_yukleniyor || sirasi == 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    konumYaz();
}

void Tacilisreklam::Button2Click()
{
    // `adet` stays 0 until the server has answered a count.
    if (m_yukleniyor || sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    konumYaz();
}

void Tacilisreklam::cxImage1Click()
{
    // Accepted only when the advert carries a non-blank search text; a blank one, or no advert
    // loaded yet, rejects.
    if (arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

// Returns true when the key was handled, which stops it reaching the control; arrows go through
// the same guards as the buttons.
bool Tacilisreklam::tusIsle(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        Button1Click();
        return true;
    case Qt::Key_Right:
        Button2Click();
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        // A modifier on its own is the start of a key, not a key.
        return false;
    default:
        reject();
        return true;
    }
}

bool Tacilisreklam::eventFilter(QObject *o, QEvent *e)
{
    // Only key presses on widgets in this dialog's window are taken; every other event goes on as
    // usual.
    if (e->type() == QEvent::KeyPress && o->isWidgetType() && static_cast<QWidget *>(o)->window() == this)
        return tusIsle(static_cast<QKeyEvent *>(e));
    return QDialog::eventFilter(o, e);
}

void Tacilisreklam::keyPressEvent(QKeyEvent *e)
{
    // Keys sent to the dialog itself get the same handling; a lone modifier falls through to
    // QDialog.
    if (!tusIsle(e))
        QDialog::keyPressEvent(e);
}

} // namespace varo::web
