#include "shell/anapencere.h"

#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"

#include <QLabel>
#include <QVBoxLayout>

namespace varo::shell {

AnaPencere::~AnaPencere() { m_kopyacisi->m_pencere = nullptr; }

namespace {

void ac(Connection &c, int rapor)
{
    if (!BaglantiKur(c, rapor))
        throw ConnectionError(kBaglantiKurulamiyor.toStdString());
}

}  // namespace

PencereKopyacisi::Kopya PencereKopyacisi::al(int rapor) const
{
    Kopya k;
    ArayuzdeCalistir([&] {
        if (!m_pencere)
            throw ConnectionError(kBaglantiKurulamiyor.toStdString());
        k.baglanti = m_pencere->bagc.CloneConnection();
        k.oturum = m_pencere->oturumKopyasi();
    });
    ac(*k.baglanti, rapor);
    return k;
}

std::unique_ptr<Connection> PencereKopyacisi::baglanti(int rapor) const
{
    std::unique_ptr<Connection> c;
    ArayuzdeCalistir([&] {
        if (!m_pencere)
            throw ConnectionError(kBaglantiKurulamiyor.toStdString());
        c = m_pencere->bagc.CloneConnection();
    });
    ac(*c, rapor);
    return c;
}

std::unique_ptr<TSonucBilgisi> AnaPencere::oturumKopyasi() const
{
    auto k = std::make_unique<TSonucBilgisi>();
    k->Kopyala(sbilgi);
    return k;
}

void AnaPencere::cariDegistigindeCalistir(std::function<void()> is) { m_cariDegisti.push_back(std::move(is)); }

void AnaPencere::cariDegistiBildir()
{
    for (const auto &is : m_cariDegisti)
        is();
}

void henuzHazirDegil() { Bildir(kHenuzHazirDegil, mtInformation); }

void henuzHazirDegilEtiketi(TsTabSheet *sayfa)
{
    if (!sayfa)
        return;
    auto *l = new QLabel(kHenuzHazirDegil, sayfa);
    l->setObjectName(QStringLiteral("henuzHazirDegil"));
    l->setAlignment(Qt::AlignCenter);
    QLayout *d = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
    d->addWidget(l);
}

} // namespace varo::shell
