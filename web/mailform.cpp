#include "web/mailform.h"

#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "web/webkurallari.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varo::web {

MailArgumanlari mailArgumanlari(const QString &idsi, const QString &baslik, const MailCarisi &c, const QString &konu)
{
    MailArgumanlari a;
    a.idsi = idsi;
    a.baslik = baslik;
    a.firmaadi = c.CARIADI;
    a.adres1 = c.ADRES1;
    a.adres2 = c.ADRES2;
    a.ilce = c.ILCE;
    a.sehir = c.SEHIR;
    a.telefon = c.TEL1;
    a.fax = c.FAX1;
    a.vd = c.VERGIDAIRESI;
    a.vn = c.VERGINO;
    a.yetkili = c.YETKILI;
    a.kullaniciadi = c.KULLANICIADI;
    a.sifre = c.SIFRE;
    a.mail = c.MAIL;
    a.kargoambar = QString();
    a.konu = konu;
    return a;
}

Tmailform *Tmailform::Ac(QWidget *AOwner, MailSunucusu sunucu) { return new Tmailform(AOwner, std::move(sunucu)); }

Tmailform::Tmailform(QWidget *AOwner, MailSunucusu sunucu)
    : QDialog(AOwner), m_sunucu(std::make_shared<const MailSunucusu>(std::move(sunucu)))
{
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(671, 451);

    auto *kok = new QVBoxLayout(this);
    auto *ust = new QHBoxLayout;
    auto *konuEtiketi = new QLabel(QStringLiteral("Konu:"), this);
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    konuEtiketi->setBuddy(baslik);
    ust->addWidget(konuEtiketi);
    ust->addWidget(baslik, 1);
    kok->addLayout(ust);

    auto *mailEtiketi = new QLabel(QStringLiteral("Mail:"), this);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setTabChangesFocus(true);
    mailEtiketi->setBuddy(konu);
    kok->addWidget(mailEtiketi);
    kok->addWidget(konu, 1);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("Panel1"));
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->setContentsMargins(0, 4, 0, 0);
    Button2 = new QPushButton(QStringLiteral("Gönder"), alt);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Kapat"), alt);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    altDuzen->addWidget(Button2);
    altDuzen->addStretch(1);
    altDuzen->addWidget(Button1);
    kok->addWidget(alt);

    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);
    baslik->setFocus();
}

bool Tmailform::gonderiyor() const { return !Button2->isEnabled(); }

bool Tmailform::gecerli()
{
    switch (mailDenetle(baslik->text(), konu->toPlainText())) {
    case MailEksigi::Baslik:
        baslik->selectAll();
        baslik->setFocus();
        shell::Bildir(kBaslikGiriniz, shell::mtWarning);
        return false;
    case MailEksigi::Konu:
        konu->selectAll();
        konu->setFocus();
        shell::Bildir(kKonuGiriniz, shell::mtWarning);
        return false;
    case MailEksigi::Yok:
        break;
    }
    return true;
}

void Tmailform::Button2Click()
{
    if (gonderiyor() || !gecerli())
        return;
    Button2->setEnabled(false);

    struct Durum {
        QString baslik;
        QString konu;
        bool hata = false;
    };
    // The texts are read here, on the UI thread; the body works on copies.
    auto durum = std::make_shared<Durum>();
    durum->baslik = baslik->text();
    durum->konu = virgulluMetin(memoSatirlari(konu->toPlainText()));
    auto sunucu = m_sunucu;
    shell::Async([durum, sunucu] {
        std::unique_ptr<MailBaglantisi> con = sunucu->baglan ? sunucu->baglan() : nullptr;
        if (!con) {
            durum->hata = true;
            return;
        }
        try {
            const MailCarisi cari = con->MobilCariBilgisiGetir(0, sunucu->bilgisayarId());
            con->MailGonserCariNormal(mailArgumanlari(sunucu->bilgisayarId(), durum->baslik, cari, durum->konu));
            con.reset();
        } catch (...) {
            durum->hata = true;
        }
    }).Await(
        [this, durum] {
            shell::Bildir(durum->hata ? kMailHatasi : kMailGonderildi,
                          durum->hata ? shell::mtError : shell::mtInformation);
            Button2->setEnabled(true);
            emit gonderimBitti(durum->hata);
        },
        this);
}

void Tmailform::Button1Click()
{
    if (gonderiyor())
        return;
    accept();
}

// Escape and the window's close button wait for the send as "Kapat" does:
// the user is to see how the mail fared.
void Tmailform::reject()
{
    if (gonderiyor())
        return;
    QDialog::reject();
}

void Tmailform::closeEvent(QCloseEvent *e)
{
    if (gonderiyor()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace varo::web
