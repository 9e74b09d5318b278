/*
 * Builds a request form whose edits are laid out in one grid and found again by object name. Yeni
 * opens it empty for a new-user request. Ac is used for a password-change request: it prefills
 * name and company, then asks the server for the rest of the customer's data. Gönder checks the
 * required fields in a fixed order and mails all fields through IstekSunucusu, reporting errors
 * through notify and leaving the form open. The names given in the constructor must match those
 * read by alanlar, ilkBosAlan and CariBilgisiDoldur, since findChild returns null for an unknown
 * name.
 */
#include "app/login/kullanicikayit.h"

#include "app/identity/identity.h"
#include "app/login/loginflow.h"
#include "shell/mesajkutusu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace varo::login {

std::optional<EksikAlan> ilkBosAlan(const IstekAlanlari &a)
{
    // The order of this table decides which empty field is reported first; adres2, fax, vd, vn and
    // kargoambar are optional.
    const struct {
        const QString *text;
        const char *name;
        const char *message;
    } required[] = {
        {&a.firmaadi, "firmaadi", "Firma Adı boş olamaz !"},
        {&a.adres1, "adres1", "Adres boş olamaz !"},
        {&a.ilce, "ilce", "İlçe Adı boş olamaz !"},
        {&a.sehir, "sehir", "Şehir Adı boş olamaz !"},
        {&a.telefon, "telefon", "Telefon  boş olamaz !"},
        {&a.yetkili, "yetkili", "Yetkili  boş olamaz !"},
        {&a.kullaniciadi, "kullaniciadi", "Kullanıcı  boş olamaz !"},
        {&a.sifre, "sifre", "Şifre  boş olamaz !"},
        {&a.mail, "mail", "Mail  boş olamaz !"},
    };
    for (const auto &r : required)
        if (r.text->trimmed().isEmpty())
            return EksikAlan{QString::fromLatin1(r.name), QString::fromUtf8(r.message)};
    return std::nullopt;
}

QString istekBasligi(TIstek mode)
{
    // Any mode other than tyeni gets the password-change title.
    return mode == TIstek::tyeni ? QStringLiteral("B2B Yeni Kullanıcı İstek")
                                 : QStringLiteral("Şifre Değiştirme İsteği");
}

Tkullanicikayit::Tkullanicikayit(QWidget *owner, std::shared_ptr<IstekSunucusu> server, MessageFn mesaj)
    : QDialog(owner), m_server(std::move(server)), m_mesaj(std::move(mesaj))
{
    setObjectName(QStringLiteral("kullanicikayit"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    // Fixed at 705x514; the layouts place the widgets inside it, and the stretch below the grid
    // takes the left-over height.
    setFixedSize(705, 514);

    auto *root = new QVBoxLayout(this);
    m_lblid = new QLabel(this);
    m_lblid->setObjectName(QStringLiteral("lblid"));
    root->addWidget(m_lblid);

    auto heading = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // One grid for both groups so their captions line up.
    auto *grid = new QGridLayout;
    // Columns 1 and 2 stretch equally, so halved rows split the edit width in two and full rows
    // span both.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto section = [&](const QString &text) { grid->addWidget(heading(text), row++, 0, 1, 3); };
    // Screen readers name each field after its caption; the two fields of a
    // halved row after their half of it ("İlçe/Şehir:" -> "İlçe", "Şehir").
    auto named = [](QLineEdit *e, QString name) {
        // "Firma Adı:" becomes "Firma Adı".
        e->setAccessibleName(name.remove(QLatin1Char(':')).trimmed());
        return e;
    };
    // Each full row gives its edit both columns and makes it the caption's buddy.
    auto full = [&](const QString &cap, const char *name) {
        QLabel *l = caption(cap);
        QLineEdit *e = named(addEdit(name), cap);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1, 1, 2);
        ++row;
    };
    auto halves = [&](const QString &cap, const char *left, const char *right) {
        QLabel *l = caption(cap);
        // "Vergi Dairesi / No:" gives "Vergi Dairesi " and " No", trimmed later by named; a
        // caption without a slash gives both edits the whole caption.
        const QStringList parts = QString(cap).remove(QLatin1Char(':')).split(QLatin1Char('/'));
        QLineEdit *a = named(addEdit(left), parts.value(0));
        QLineEdit *b = named(addEdit(right), parts.value(1, parts.value(0)));
        l->setBuddy(a);
        grid->addWidget(l, row, 0);
        grid->addWidget(a, row, 1);
        grid->addWidget(b, row, 2);
        ++row;
    };
    section(QStringLiteral("Firma Bilgileri"));
    full(QStringLiteral("Firma Adı:"), "firmaadi");
    full(QStringLiteral("Adres:"), "adres1");
    full(QStringLiteral("Adres2:"), "adres2");
    halves(QStringLiteral("İlçe/Şehir:"), "ilce", "sehir");
    halves(QStringLiteral("Telefon/Fax:"), "telefon", "fax");
    halves(QStringLiteral("Vergi Dairesi / No:"), "vd", "vn");
    full(QStringLiteral("Yetkili:"), "yetkili");
    section(QStringLiteral("Kullanıcı Bilgileri"));
    full(QStringLiteral("Kullanıcı Adı:"), "kullaniciadi");
    full(QStringLiteral("Şifre:"), "sifre");
    full(QStringLiteral("Mail:"), "mail");
    full(QStringLiteral("Kargo Ambar:"), "kargoambar");
    root->addLayout(grid);
    root->addStretch(1);

    auto *bar = new QHBoxLayout;
    auto *gonder = new QPushButton(QStringLiteral("Gönder"), this);
    gonder->setObjectName(QStringLiteral("Button2"));
    gonder->setAutoDefault(false);
    auto *kapat = new QPushButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("Button1"));
    kapat->setAutoDefault(false);
    gonder->setMinimumSize(110, 32);
    kapat->setMinimumSize(110, 32);
    bar->addWidget(gonder);
    bar->addStretch(1);
    bar->addWidget(kapat);
    root->addLayout(bar);
    connect(gonder, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
    connect(kapat, &QPushButton::clicked, this, &Tkullanicikayit::Button1Click);

    // Tab order follows m_edits, which addEdit fills in creation order, so it is the grid's
    // top-to-bottom, left-to-right order.
    for (int i = 1; i < m_edits.size(); ++i)
        setTabOrder(m_edits.at(i - 1), m_edits.at(i));
    m_edits.first()->setFocus();

    m_idsi = identity::BilgisayarIdAl();
    m_lblid->setText(QStringLiteral("Bilgisayar ID: ") + identity::BilgisayarIdAl());
}

QLineEdit *Tkullanicikayit::addEdit(const char *name)
{
    // Parented to the form, so findChild finds it by name after the grid places it.
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    m_edits << e;
    return e;
}

Tkullanicikayit *Tkullanicikayit::Yeni(QWidget *owner, std::shared_ptr<IstekSunucusu> server, MessageFn mesaj)
{
    auto *f = new Tkullanicikayit(owner, std::move(server), std::move(mesaj));
    f->setWindowTitle(QStringLiteral("B2B İstek Formu"));
    // Set after construction; Button2Click picks the mail subject from it.
    f->m_durum = TIstek::tyeni;
    return f;
}

Tkullanicikayit *Tkullanicikayit::Ac(QWidget *owner, std::shared_ptr<IstekSunucusu> server,
                                     const QString &adi, const QString &cariAdi, MessageFn mesaj)
{
    auto *f = new Tkullanicikayit(owner, std::move(server), std::move(mesaj));
    // Name and company are set before CariBilgisiDoldur; the server call runs synchronously here,
    // before the form is shown.
    f->findChild<QLineEdit *>(QStringLiteral("kullaniciadi"))->setText(adi);
    f->findChild<QLineEdit *>(QStringLiteral("firmaadi"))->setText(cariAdi);
    f->CariBilgisiDoldur();
    f->setWindowTitle(QStringLiteral("Şifre Değiştirme İsteği"));
    f->m_durum = TIstek::teski;
    return f;
}

void Tkullanicikayit::CariBilgisiDoldur()
{
    // Without a server the fields keep whatever was already set.
    if (!m_server)
        return;
    std::optional<CariBilgisi> c;
    try {
        c = m_server->MobilCariBilgisiGetir(0, identity::BilgisayarIdAl());
    } catch (const std::exception &e) {
        // The form still opens after an error; only the eight address fields stay unfilled.
        notify(QString::fromUtf8(e.what()), MessageKind::Hata);
        return;
    }
    // nullopt leaves the fields untouched; a returned value overwrites all eight, empty strings
    // included.
    if (!c)
        return;
    auto set = [this](const char *name, const QString &v) {
        findChild<QLineEdit *>(QLatin1String(name))->setText(v);
    };
    set("adres1", c->ADRES1);
    set("adres2", c->ADRES2);
    set("ilce", c->ILCE);
    set("sehir", c->SEHIR);
    set("telefon", c->TEL1);
    set("fax", c->FAX1);
    set("vd", c->VERGIDAIRESI);
    set("vn", c->VERGINO);
}

// Filled by position, so the order here must match the declaration order of IstekAlanlari.
IstekAlanlari Tkullanicikayit::alanlar() const
{
    auto t = [this](const char *name) { return findChild<QLineEdit *>(QLatin1String(name))->text(); };
    return {t("firmaadi"), t("adres1"), t("adres2"), t("ilce"), t("sehir"), t("telefon"), t("fax"),
            t("vd"), t("vn"), t("yetkili"), t("kullaniciadi"), t("sifre"), t("mail"), t("kargoambar")};
}

void Tkullanicikayit::notify(const QString &text, MessageKind kind)
{
    // A set message function replaces the shared box entirely.
    if (m_mesaj) {
        m_mesaj(text, kind);
        return;
    }
    const shell::MesajTuru tur = kind == MessageKind::Hata    ? shell::mtError
                                 : kind == MessageKind::Uyari ? shell::mtWarning
                                                              : shell::mtInformation;
    shell::MesajKutusu(text, tur, {shell::mbOK}, shell::mbOK);
}

void Tkullanicikayit::Button2Click()
{
    // The first missing field gets focus with its text selected before the warning shows; nothing
    // is sent.
    if (const auto eksik = ilkBosAlan(alanlar())) {
        auto *e = findChild<QLineEdit *>(eksik->alan);
        e->selectAll();
        e->setFocus();
        notify(eksik->mesaj, MessageKind::Uyari);
        return;
    }
    IstekGonder(istekBasligi(m_durum));
}

void Tkullanicikayit::IstekGonder(const QString &baslik)
{
    if (!m_server)
        return;
    bool sent = false;
    try {
        sent = m_server->MailGonserCari(identity::BilgisayarIdAl(), baslik, alanlar());
    } catch (const std::exception &e) {
        // A server error is reported with its own text; the form stays open.
        notify(QString::fromUtf8(e.what()), MessageKind::Hata);
        return;
    }
    // A false result shows no message here; in every case the form stays open until Kapat.
    if (sent)
        notify(QStringLiteral("İsteğiniz Gönderildi!"), MessageKind::Bilgi);
}

// Kapat rejects the dialog; Gönder never closes the form.
void Tkullanicikayit::Button1Click() { reject(); }

} // namespace varo::login
