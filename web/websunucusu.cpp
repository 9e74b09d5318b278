/*
 * Adapts the server method client to the web layer's mail and advert interfaces and to a balance
 * lookup. Each factory keeps the connection opener inside a lambda. Every baglan call opens a
 * fresh connection with report flag 1 and hands it to an adapter that owns it and closes it on
 * destruction. ac turns a missing opener or a ConnectionError into null, so callers test for null;
 * other exceptions from the opener still propagate.
 */
#include "web/websunucusu.h"

#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

#include <stdexcept>

namespace varo::web {

namespace {

std::unique_ptr<Connection> ac(const AcikBaglanti &baglanti, int rapor)
{
    try {
        // An empty std::function yields null here instead of throwing bad_function_call.
        return baglanti ? baglanti(rapor) : nullptr;
    } catch (const ConnectionError &) {
        return nullptr;
    }
}

class SunucuMailBaglantisi : public MailBaglantisi {
public:
    explicit SunucuMailBaglantisi(std::unique_ptr<Connection> c) : m_c(std::move(c)) {}
    // Close runs while m_c is still alive, so the connection is closed whenever the adapter is
    // dropped, including after a call that threw.
    ~SunucuMailBaglantisi() override { m_c->Close(); }

    MailCarisi MobilCariBilgisiGetir(int sirano, const QString &idsi) override
    {
        TServerMethods1Client client(*m_c);
        const TMobilCariBilgisi *b = client.MobilCariBilgisiGetir(sirano, idsi);
        // A null reply is reported as a runtime_error rather than an empty record.
        if (!b)
            throw std::runtime_error("MobilCariBilgisiGetir: boş cevap");
        // The fields are copied one by one, so only plain values leave this method.
        MailCarisi c;
        c.CARIADI = b->CARIADI();
        c.ADRES1 = b->ADRES1();
        c.ADRES2 = b->ADRES2();
        c.ILCE = b->ILCE();
        c.SEHIR = b->SEHIR();
        c.TEL1 = b->TEL1();
        c.FAX1 = b->FAX1();
        c.VERGIDAIRESI = b->VERGIDAIRESI();
        c.VERGINO = b->VERGINO();
        c.YETKILI = b->YETKILI();
        c.KULLANICIADI = b->KULLANICIADI();
        c.SIFRE = b->SIFRE();
        c.MAIL = b->MAIL();
        return c;
    }

    int MailGonserCariNormal(const MailArgumanlari &a) override
    {
        TServerMethods1Client client(*m_c);
        return client.MailGonserCariNormal(a.idsi, a.baslik, a.firmaadi, a.adres1, a.adres2, a.ilce, a.sehir,
                                           a.telefon, a.fax, a.vd, a.vn, a.yetkili, a.kullaniciadi, a.sifre, a.mail,
                                           a.kargoambar, a.konu);
    }

private:
    std::unique_ptr<Connection> m_c;
};

class SunucuReklamBaglantisi : public ReklamBaglantisi {
public:
    // m_client is built from *m_c. This works only because m_c is declared first and therefore
    // constructed first; swapping the two declarations would bind the client to a null connection.
    explicit SunucuReklamBaglantisi(std::unique_ptr<Connection> c) : m_c(std::move(c)), m_client(*m_c) {}
    ~SunucuReklamBaglantisi() override { m_c->Close(); }

    int AcilisReklamAdet() override { return m_client.AcilisReklamAdet(); }
    AcilisReklami AcilisREklamVer(int sira) override
    {
        const TAcilisEkran *e = m_client.AcilisREklamVer(sira);
        if (!e)
            throw std::runtime_error("AcilisREklamVer: boş cevap");
        // The braces fill AcilisReklami in its declaration order, so that order must stay SiraNo,
        // Resim, Baslik, Arama.
        return {e->SiraNo(), e->Resim(), e->Baslik(), e->Arama()};
    }

private:
    std::unique_ptr<Connection> m_c;
    TServerMethods1Client m_client;
};

} // namespace

MailSunucusu mailSunucusu(AcikBaglanti baglanti, std::function<QString()> bilgisayarId)
{
    MailSunucusu s;
    s.baglan = [baglanti]() -> std::unique_ptr<MailBaglantisi> {
        auto c = ac(baglanti, 1);
        if (!c)
            return nullptr;
        return std::make_unique<SunucuMailBaglantisi>(std::move(c));
    };
    // bilgisayarId is stored unchanged; only baglan touches the server.
    s.bilgisayarId = std::move(bilgisayarId);
    return s;
}

ReklamSunucusu reklamSunucusu(AcikBaglanti baglanti)
{
    ReklamSunucusu s;
    s.baglan = [baglanti]() -> std::unique_ptr<ReklamBaglantisi> {
        auto c = ac(baglanti, 1);
        if (!c)
            return nullptr;
        return std::make_unique<SunucuReklamBaglantisi>(std::move(c));
    };
    return s;
}

std::function<QString(int)> cariDurumCagrisi(AcikBaglanti baglanti)
{
    return [baglanti](int carino) {
        // Unlike the mail and advert connections, this one opens with report flag 0 and lives only
        // for this single lookup.
        auto c = ac(baglanti, 0);
        if (!c)
            return QString();
        QString bakiye;
        try {
            TServerMethods1Client client(*c);
            bakiye = client.CariDurumVer(carino);
        } catch (...) {
            bakiye.clear();
        }
        c->Close();
        return bakiye;
    };
}

} // namespace varo::web
