#include "web/sanalpos.h"

#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "web/webkurallari.h"

#include <QVBoxLayout>

#ifdef VARO_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

namespace varo::web {

TWebBrowser::TWebBrowser(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sitem"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

TWebBrowser::~TWebBrowser()
{
#ifdef VARO_HAVE_WEBENGINE
    // The page must go before the profile it was made with.
    delete m_motor;
    m_motor = nullptr;
#endif
}

void TWebBrowser::setUserAgent(const QString &ua)
{
    FUserAgent = ua;
#ifdef VARO_HAVE_WEBENGINE
    if (m_profil && !ua.isEmpty())
        m_profil->setHttpUserAgent(ua);
#endif
}

QWebEngineView *TWebBrowser::motor() const { return m_motor; }

void TWebBrowser::Navigate(const QUrl &adres)
{
    m_sonAdres = adres;
#ifdef VARO_HAVE_WEBENGINE
    if (!m_motor) {
        // A profile of its own: the agent text is this browser's, not the
        // whole program's.
        m_profil = new QWebEngineProfile(this);
        if (!FUserAgent.isEmpty())
            m_profil->setHttpUserAgent(FUserAgent);
        m_motor = new QWebEngineView(this);
        m_motor->setPage(new QWebEnginePage(m_profil, m_motor));
        layout()->addWidget(m_motor);
    }
    m_motor->setUrl(adres);
#endif
}

SanalPos::SanalPos(shell::TsTabSheet *sanalcart, SanalPosSunucusu sunucu, QObject *parent)
    : QObject(parent), m_sayfa(sanalcart), m_sunucu(std::move(sunucu))
{
    sitem = new TWebBrowser(sanalcart);
    QLayout *l = sanalcart->layout() ? sanalcart->layout() : new QVBoxLayout(sanalcart);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(sitem);
    // After the page switch has finished: the handler may show a message and
    // switch to another page, which must not happen inside the switch itself.
    connect(sanalcart, &shell::TsTabSheet::OnShow, this, [this] {
        if (m_sayfa->isVisible())
            sanalcartShow();
    }, Qt::QueuedConnection);
}

QStringList SanalPos::chromeArgumanlari(const QString &kodluAdres)
{
    return {QStringLiteral("--start-maximized"), kodluAdres};
}

void SanalPos::sanalcartShow()
{
    const int carino = m_sunucu.carino ? m_sunucu.carino() : 0;
    const QString bakiye = m_sunucu.cariDurumVer ? m_sunucu.cariDurumVer(carino) : QString();
    if (bakiye.isEmpty()) {
        shell::Bildir(kBaglantiHatasi, shell::mtError);
        if (m_sunucu.stokSekmesineDon)
            m_sunucu.stokSekmesineDon();
        return;
    }
    sitem->setUserAgent(kKartKullaniciAjani);
    const QString adres =
        kartSayfasiAdresi(m_sunucu.portalKoku, carino, m_sunucu.cariAdi ? m_sunucu.cariAdi() : QString(), bakiye);

    const int surum = m_sunucu.tarayiciSurumu ? m_sunucu.tarayiciSurumu() : 0;
    // Chrome is only looked for when the embedded engine does not qualify.
    const QString chrome = surum >= 110 ? QString() : (m_sunucu.chromeYolu ? m_sunucu.chromeYolu() : QString());
    switch (kartGosterimiSec(surum, chrome)) {
    case KartGosterimi::Gomulu:
        sitem->Navigate(QUrl(adres));
        break;
    case KartGosterimi::Chrome:
        // A failing start is not reported, as the shell's "open" never was.
        if (m_sunucu.baslat)
            m_sunucu.baslat(chrome, chromeArgumanlari(shell::UrlKodla(adres)));
        break;
    case KartGosterimi::Guvensiz:
        shell::Bildir(kGuvenliDegil, shell::mtWarning);
        break;
    }
}

} // namespace varo::web
