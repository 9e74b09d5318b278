/*
 * Runs the main window's start-up work away from the UI thread. AcilisGorevi fetches the header,
 * ticker text, banner image, announcement count with exchange rates, and badge counts. Each step
 * opens its own connection through AcilisSunucusu and hands its result to AcilisArayuzu on the UI
 * thread through arayuzde. The free functions compute the customer-type view flags, the seller
 * line and the rate text, and read the banner stream, keeping no state. Steps run in calistir's
 * fixed order, and a step without a connection is skipped without affecting the rest.
 */
#include "app/mainwindow/acilis.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "protocol/numberformat.h"

#include <QLocale>

namespace varo::mainwindow {

// The representative view is for types 1 and 2, or for any cari code containing "RAZ" in exact
// case. For example, type 3 with code "XRAZ1" gets both the representative view and a hidden
// basket status.
MusteriAyari musteriAyariHesapla(int musteriTipi, const QString &carikod)
{
    MusteriAyari a;
    a.temsilciGorunumu = musteriTipi == 1 || musteriTipi == 2 || carikod.contains(QStringLiteral("RAZ"), Qt::CaseSensitive);
    a.sepetDurumGizli = musteriTipi == 3;
    a.kampanyaGizli = musteriTipi == 4;
    return a;
}

QString saticiSatiri(const BaslikBilgisi &b)
{
    return b.SaticiAdi + QStringLiteral(" Telefonu: ") + b.SaticiTelefon + QStringLiteral(" email: ") + b.SaticiMail;
}

// Group separators are turned off and the shortest round-tripping form is used, so in a Turkish
// locale 32.5 prints as 32,5 and 1234.0 as 1234.
QString kurMetni(double usd, double eur, const QLocale &yerel)
{
    QLocale l = yerel;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto yaz = [&l](double v) { return l.toString(v, 'g', QLocale::FloatingPointShortest); };
    return QStringLiteral("           Kurlar: $: ") + yaz(usd) + QStringLiteral("          €: ") + yaz(eur)
           + QStringLiteral("   ");
}

// Reads from the start of the stream in 1024-byte blocks and succeeds only when exactly the
// announced size arrived. A zero size, or a stream that cannot be opened, gives false with an
// empty result. For example, boyut 1500 reads 1024 and then 476 bytes, and the short block ends
// the loop.
bool bannerOku(QIODevice &akis, qint64 boyut, QByteArray &cikti)
{
    cikti.clear();
    if (boyut == 0)
        return false;
    if (!akis.isOpen() && !akis.open(QIODevice::ReadOnly))
        return false;
    akis.seek(0);
    char blok[1024];
    for (;;) {
        const qint64 n = akis.read(blok, sizeof blok);
        if (n > 0)
            cikti.append(blok, n);
        // A short read is taken as the end of the data.
        if (n < qint64(sizeof blok))
            break;
        // Never keep more than was announced plus one block.
        if (cikti.size() > boyut)
            break;
    }
    return cikti.size() == boyut;
}

AcilisGorevi::AcilisGorevi(BaslikBilgisi baslik, std::shared_ptr<AcilisSunucusu> sunucu, AcilisArayuzu *arayuz,
                           QObject *bekci)
    : m_baslik(std::move(baslik)), m_sunucu(std::move(sunucu)), m_arayuz(arayuz), m_bekci(bekci),
      m_bekciVar(bekci != nullptr)
{
}

void AcilisGorevi::arayuzde(const std::function<void(AcilisArayuzu &)> &is)
{
    // m_bekciVar records whether a guard was given at all. A task made without one always runs the
    // job, while one whose guard has since become null drops it.
    shell::ArayuzdeCalistir([&] {
        // Checked on the UI thread, where the window could have gone.
        if (m_bekciVar && !m_bekci)
            return;
        is(*m_arayuz);
    });
}

void AcilisGorevi::calistir()
{
    BaslikBilgileriYaz();
    KayanYaziAl();
    BannerREsimAl();
    AcilisReklamAdetAl();
    BalonlariAl();
}

void AcilisGorevi::BaslikBilgileriYaz()
{
    const BaslikBilgisi b = m_baslik;
    arayuzde([&](AcilisArayuzu &a) { a.baslikYaz(b.ADI, b.CariAdi, saticiSatiri(b)); });
}

// A connection for one step; none without a server or when it cannot be reached.
std::unique_ptr<AcilisBaglantisi> AcilisGorevi::baglan()
{
    return m_sunucu ? m_sunucu->baglan() : nullptr;
}

void AcilisGorevi::KayanYaziAl()
{
    QString metin;
    {
        auto baglanti = baglan();
        if (!baglanti)
            return;
        metin = baglanti->KayanYaziGetir();
    }
    // The item keeps the text as received; only the emptiness test trims.
    const QString oge = metin.trimmed().isEmpty() ? QString() : metin;
    arayuzde([&](AcilisArayuzu &a) { a.kayanYaziYukle(oge); });
}

void AcilisGorevi::BannerREsimAl()
{
    auto baglanti = baglan();
    if (!baglanti)
        return;
    try {
        qint64 boyut = 0;
        std::unique_ptr<QIODevice> akis = baglanti->BannerResimVer(boyut);
        QByteArray resim;
        if (akis && bannerOku(*akis, boyut, resim))
            arayuzde([&](AcilisArayuzu &a) { a.bannerYukle(resim); });
    } catch (...) {
        // A missing banner is no reason to bother the user.
    }
}

void AcilisGorevi::AcilisReklamAdetAl()
{
    // The count is reset first, so a missing connection or a failing call leaves it at zero, which
    // AcilisGoster treats as nothing to show.
    m_acilisadet = 0;
    auto baglanti = baglan();
    if (!baglanti)
        return;
    try {
        m_acilisadet = baglanti->AcilisReklamAdet();
        const int adet = m_acilisadet;
        arayuzde([&](AcilisArayuzu &a) { a.rozetYaz(QStringLiteral("sTabSheetduyuru"), adet); });
        double usd = 0, eur = 0;
        baglanti->KurlariAl(usd, eur);
        // The program speaks Turkish whatever the machine's own locale is.
        arayuzde([&](AcilisArayuzu &a) { a.kurlariYaz(usd, eur, kurMetni(usd, eur, turkishLocale())); });
    } catch (...) {
        m_acilisadet = 0;
    }
}

void AcilisGorevi::BalonlariAl()
{
    auto baglanti = baglan();
    if (!baglanti)
        return;
    const auto satirlar = baglanti->BalonGetir();
    // The connection is released before any row is posted, since the UI work does not need it.
    baglanti.reset();
    // Every row writes the same four badges, so with several rows the last row's values remain.
    for (const auto &s : satirlar) {
        // Missing columns count as zero, and column 3 is not used. For example, a row of three
        // values gives a zero balance badge, since the balance comes from index 4 through
        // shell::rozetDegeri.
        const auto tam = [&s](int i) { return i < int(s.size()) ? s[std::size_t(i)].toInt() : 0; };
        const int sepet = tam(0), yeni = tam(1), kampanya = tam(2);
        const int bakiye = s.size() > 4 ? shell::rozetDegeri(s[4].toDouble()) : 0;
        arayuzde([&](AcilisArayuzu &a) {
            a.rozetYaz(QStringLiteral("ssepet"), sepet);
            a.rozetYaz(QStringLiteral("syeniler"), yeni);
            a.rozetYaz(QStringLiteral("skampanyali"), kampanya);
            a.rozetYaz(QStringLiteral("sTabbakiyeler"), bakiye);
        });
    }
}

} // namespace varo::mainwindow
