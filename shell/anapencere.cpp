/*
 * Gives background calls their own copies of the window's session and connection, runs the
 * callbacks registered for a customer change in the order they were added, and marks parts not
 * built yet with an information message or a centred label.
 */
#include "shell/anapencere.h"

#include "shell/mesajkutusu.h"

#include <QLabel>
#include <QVBoxLayout>

namespace varo::shell {

AnaPencere::~AnaPencere() = default;

std::unique_ptr<TSonucBilgisi> SunucuKopyasi::oturumKopyasi() const
{
    auto k = std::make_unique<TSonucBilgisi>();
    // A connection-only copy has no session, so the caller still gets a default-constructed
    // TSonucBilgisi and never null.
    if (oturum)
        k->Kopyala(*oturum);
    return k;
}

SunucuKopyasi AnaPencere::sunucuKopyasi() const
{
    return {bagc.CloneConnection(), oturumKopyasi()};
}

SunucuKopyasi AnaPencere::baglantiKopyasi() const { return {bagc.CloneConnection(), nullptr}; }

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
    // The page's own layout is used when it has one; otherwise a new vertical layout is installed
    // on the page.
    QLayout *d = sayfa->layout() ? sayfa->layout() : new QVBoxLayout(sayfa);
    d->addWidget(l);
}

} // namespace varo::shell
