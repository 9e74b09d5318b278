/*
 * Shows the program's message box. MesajKutusu packs its arguments into a request and hands it to
 * the installed server when there is one, else to gercekDialog, which builds the dialog with
 * mesajDialoguOlustur, plays the kind's sound and runs it modally. The small rule functions
 * (caption, button text, result code, default button, Escape result, sound id) are what the
 * builder composes. The server and the font size are file-level state shared by every call.
 */
#include "shell/mesajkutusu.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#ifdef VARO_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace varo::shell {

namespace {

// Guards only g_sunucu; mesajSunucu hands out a copy, so the server itself runs outside the lock.
QMutex g_lock;
MesajSunucu g_sunucu;
int g_yaziBoyutu = 15;

// Escape must answer with the platform's choice, not QDialog's Rejected.
class MesajDialogu : public QDialog {
public:
    MesajDialogu(QWidget *parent, int kacis) : QDialog(parent), m_kacis(kacis) {}
    // Escape and the close button both come here, so the dialog ends with the result kacisSonucu
    // chose: for {mbYes, mbNo} that is mrNo (7), not 0.
    void reject() override { done(m_kacis); }

private:
    int m_kacis;
};

const DugmeSeti &tumDugmeler()
{
    // The platform's button order: both the row and the tab order are built by filtering this
    // list, so a value not in it is never shown.
    static const DugmeSeti all = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                  mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};
    return all;
}

QStyle::StandardPixmap simge(MesajTuru tur)
{
    switch (tur) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case mtCustom: break;
    }
    return QStyle::SP_CustomBase;
}

int gercekDialog(const MesajIstegi &istek)
{
    // With no active window the dialog has no parent.
    QDialog *d = mesajDialoguOlustur(istek, QApplication::activeWindow());
    mesajSesiCal(istek.tur);
    const int sonuc = d->exec();
    // Each message builds a fresh dialog and deletes it once exec returns its result.
    delete d;
    return sonuc;
}

} // namespace

void setMesajSunucu(MesajSunucu sunucu)
{
    QMutexLocker l(&g_lock);
    g_sunucu = std::move(sunucu);
}

MesajSunucu mesajSunucu()
{
    QMutexLocker l(&g_lock);
    return g_sunucu;
}

void setMesajYaziBoyutu(int boyut) { g_yaziBoyutu = boyut; }
int mesajYaziBoyutu() { return g_yaziBoyutu; }

QString mesajBasligi(MesajTuru tur)
{
    switch (tur) {
    case mtWarning: return QStringLiteral("Uyarı");
    case mtError: return QStringLiteral("Hata");
    case mtInformation: return QStringLiteral("Bilgi");
    case mtConfirmation: return QStringLiteral("Soru");
    case mtCustom: break;
    }
    return QString();
}

QString dugmeYazisi(MesajDugmesi dugme)
{
    switch (dugme) {
    case mbYes: return QStringLiteral("Evet");
    case mbNo: return QStringLiteral("Hayır");
    case mbOK: return QStringLiteral("Tamam");
    case mbCancel: return QStringLiteral("Vazgeç");
    case mbAbort: return QStringLiteral("İptal");
    case mbRetry: return QStringLiteral("Tekrar");
    case mbIgnore: return QStringLiteral("Atla");
    case mbAll: return QStringLiteral("All");
    case mbNoToAll: return QStringLiteral("Tümüne Hayır");
    case mbYesToAll: return QStringLiteral("Tümüne Evet");
    case mbHelp: return QStringLiteral("Yardım");
    }
    return QString();
}

int dugmeSonucu(MesajDugmesi dugme)
{
    switch (dugme) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    }
    // Values outside the enum give mrNone.
    return mrNone;
}

int varsayilanDugme(const DugmeSeti &d)
{
    // Returns a button code, not a result: OK is preferred, then Yes, then Retry. {mbYes, mbNo}
    // gives 0 (mbYes); {mbAbort, mbIgnore} gives -1.
    for (MesajDugmesi aday : {mbOK, mbYes, mbRetry})
        if (d.contains(aday))
            return aday;
    return -1;
}

int kacisSonucu(const DugmeSeti &d)
{
    // Cancel wins over No, No over OK; a set with none of them, such as {mbYes, mbYesToAll}, still
    // answers Escape with mrCancel.
    if (d.contains(mbCancel))
        return mrCancel;
    if (d.contains(mbNo))
        return mrNo;
    if (d.contains(mbOK))
        return mrOk;
    return mrCancel;
}

const char *mesajSesi(MesajTuru tur)
{
    switch (tur) {
    case mtWarning: return "dialog-warning";
    case mtError: return "dialog-error";
    case mtInformation: return "dialog-information";
    case mtConfirmation: return "dialog-question";
    case mtCustom: break;
    }
    return nullptr;
}

void mesajSesiCal(MesajTuru tur)
{
#ifdef VARO_HAVE_CANBERRA
    const char *id = mesajSesi(tur);
    if (!id)
        return;
    // Created once on the first sound; a failed creation is kept as null and not retried, so later
    // calls play nothing.
    static ca_context *ctx = [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        return c;
    }();
    if (ctx)
        ca_context_play(ctx, 0, CA_PROP_EVENT_ID, id, CA_PROP_EVENT_DESCRIPTION, "message", nullptr);
#else
    (void)tur;
#endif
}

QDialog *mesajDialoguOlustur(const MesajIstegi &istek, QWidget *parent)
{
    auto *d = new MesajDialogu(parent, kacisSonucu(istek.dugmeler));
    d->setObjectName(QStringLiteral("MesajKutusu"));
    // The custom kind has no caption of its own, so the application's display name is used.
    d->setWindowTitle(istek.tur == mtCustom ? QGuiApplication::applicationDisplayName() : mesajBasligi(istek.tur));
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    QFont font = d->font();
    // The size is applied only to the message text, not to the buttons.
    font.setPointSize(g_yaziBoyutu);

    auto *ust = new QHBoxLayout;
    if (istek.tur != mtCustom) {
        auto *ikon = new QLabel(d);
        ikon->setObjectName(QStringLiteral("Image"));
        const int s = d->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, d);
        ikon->setPixmap(d->style()->standardIcon(simge(istek.tur), nullptr, d).pixmap(s, s));
        ikon->setAlignment(Qt::AlignTop);
        ust->addWidget(ikon);
    }

    // Tab order follows creation order: the focus button is made first, the
    // others after it in the platform's order; the row shows them in the
    // platform's order regardless.
    DugmeSeti sirali;
    for (MesajDugmesi b : tumDugmeler())
        if (istek.dugmeler.contains(b))
            sirali << b;
    DugmeSeti yapim = sirali;
    // Example: buttons {mbYes, mbNo} with focus mbNo give creation order No, Yes, while the row
    // still shows Yes, No. A focus button outside the set leaves the platform's order.
    if (yapim.contains(istek.odak)) {
        yapim.removeAll(istek.odak);
        yapim.prepend(istek.odak);
    }
    QHash<int, QPushButton *> dugmeler;
    for (MesajDugmesi b : yapim) {
        auto *p = new QPushButton(dugmeYazisi(b), d);
        p->setObjectName(QStringLiteral("dugme%1").arg(int(b)));
        p->setProperty("sonuc", dugmeSonucu(b));
        p->setAutoDefault(false);
        p->setMinimumSize(80, 28);
        const int sonuc = dugmeSonucu(b);
        // Each button ends the dialog with its own result code.
        QObject::connect(p, &QPushButton::clicked, d, [d, sonuc] { d->done(sonuc); });
        dugmeler.insert(b, p);
    }

    auto *metin = new QLabel(istek.metin, d);
    metin->setObjectName(QStringLiteral("Message"));
    metin->setFont(font);
    // Plain text shows markup in the message literally; without wrapping the dialog widens to the
    // longest line.
    metin->setTextFormat(Qt::PlainText);
    metin->setWordWrap(false);
    ust->addWidget(metin, 1);

    auto *alt = new QHBoxLayout;
    alt->addStretch();
    for (MesajDugmesi b : sirali)
        alt->addWidget(dugmeler.value(b));
    alt->addStretch();

    auto *kok = new QVBoxLayout(d);
    kok->addLayout(ust);
    kok->addSpacing(8);
    kok->addLayout(alt);

    const int v = varsayilanDugme(istek.dugmeler);
    QPushButton *varsayilan = v >= 0 ? dugmeler.value(MesajDugmesi(v)) : nullptr;
    // The default from varsayilanDugme takes the focus when present; otherwise the first created
    // button does, which is istek.odak when it is in the set.
    if (varsayilan) {
        varsayilan->setDefault(true);
        varsayilan->setFocus(Qt::OtherFocusReason);
    } else if (!yapim.isEmpty()) {
        dugmeler.value(yapim.first())->setFocus(Qt::OtherFocusReason);
    }

    d->adjustSize();
    // Fixed to its natural size after layout, so it cannot be resized.
    d->setFixedSize(d->sizeHint());
    // Centred on the primary screen's available area rather than on the parent; with no screen it
    // keeps its default position.
    if (QScreen *ekran = QGuiApplication::primaryScreen()) {
        const QRect alan = ekran->availableGeometry();
        d->move(alan.center() - QPoint(d->width() / 2, d->height() / 2));
    }
    return d;
}

QList<QPushButton *> sekmeSirasi(QDialog *dialog)
{
    QList<QPushButton *> out;
    // Walks the focus chain until it returns to the dialog, keeping only buttons that accept Tab
    // focus.
    QWidget *w = dialog->nextInFocusChain();
    while (w && w != dialog) {
        if (auto *p = qobject_cast<QPushButton *>(w); p && p->focusPolicy() & Qt::TabFocus)
            out << p;
        w = w->nextInFocusChain();
    }
    return out;
}

int MesajKutusu(const QString &metin, MesajTuru tur, const DugmeSeti &dugmeler, MesajDugmesi odak)
{
    const MesajIstegi istek{metin, tur, dugmeler, odak};
    // An installed server answers alone: no dialog is built and no sound plays.
    if (MesajSunucu s = mesajSunucu())
        return s(istek);
    return gercekDialog(istek);
}

} // namespace varo::shell
