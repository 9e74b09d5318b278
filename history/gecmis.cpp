/*
 * Builds the order history part of the main window. kur gathers the tab pages and busy signs from
 * AnaPencere into a GecmisYeri, makes one Gecmis parented to the main window, and hands its
 * cariDegisti to cariDegistigindeCalistir. Gecmis holds the three tabs, which share the same
 * server calls, connection and session. It also routes the previous-orders tab's menu requests to
 * the balance and all-orders windows. The free functions open those windows straight from the main
 * window, with no Gecmis involved.
 */
#include "history/gecmis.h"

#include "history/bakiyeler.h"
#include "history/bakiyesiparisler.h"
#include "history/cariekstre.h"
#include "history/oncekisiparisler.h"
#include "history/siparisler.h"
#include "shell/anapencere.h"

namespace varo::gecmis {

Gecmis::Gecmis(const GecmisYeri &yer, const GecmisSunucusu &sunucu, Connection &bagc, TSonucBilgisi &sbilgi,
               QObject *parent)
    : QObject(parent), m_yer(yer), m_sunucu(sunucu), m_bagc(bagc), m_bilgi(sbilgi)
{
    setObjectName(QStringLiteral("gecmis"));
    oncekiler = new OncekiSiparisler({yer.pencere, yer.sonceki, yer.gifoncekiler}, sunucu, &bagc, &sbilgi, this);
    // The tab only holds these callbacks; the windows open over the main window with the
    // connection and session that Gecmis holds.
    oncekiler->siparisBakiyeleriAc = [this] { SiparisBakiyeleriAc(); };
    oncekiler->tumSiparisleriAc = [this](int stokno) { TumSiparisleriAc(stokno); };
    ekstre = new CariEkstre({yer.pencere, yer.sccariekstre, yer.gifekstre}, sunucu, &bagc, &sbilgi, this);
    bakiyeler = new BakiyelerSekmesi(yer.sTabbakiyeler, bagc, sbilgi, sunucu, this);
}

void Gecmis::SiparisBakiyeleriAc() { gecmis::SiparisBakiyeleriAc(m_yer.pencere, m_bagc, m_bilgi, m_sunucu); }

void Gecmis::TumSiparisleriAc(int stokno) { gecmis::TumSiparisleriAc(m_yer.pencere, m_bagc, m_bilgi, stokno, m_sunucu); }

void Gecmis::cariDegisti()
{
    // A missing page counts as hidden, and hidden tabs are not reloaded on an account change.
    auto gorunur = [](QWidget *sayfa) { return sayfa && sayfa->isVisible(); };
    if (gorunur(m_yer.sonceki))
        oncekiler->soncekiShow();
    if (gorunur(m_yer.sccariekstre))
        ekstre->sccariekstreShow();
    if (gorunur(m_yer.sTabbakiyeler))
        bakiyeler->sTabbakiyelerShow();
}

void kur(shell::AnaPencere &p)
{
    GecmisYeri yer;
    yer.pencere = p.pencere();
    yer.sonceki = p.sonceki;
    yer.sccariekstre = p.sccariekstre;
    yer.sTabbakiyeler = p.sTabbakiyeler;
    yer.gifoncekiler = p.gifoncekiler;
    yer.gifekstre = p.gifekstre;
    // Parented to the main window, which deletes it with itself, so the callback below can keep
    // the raw pointer while the window exists.
    auto *g = new Gecmis(yer, sunucuCagrilari(), p.bagc, p.sbilgi, p.pencere());
    p.cariDegistigindeCalistir([g] { g->cariDegisti(); });
}

void siparisBakiyeleriniAc(shell::AnaPencere &p, const TSonucBilgisi &oturum, BakiyeAcan acan)
{
    // The window reads the account and the user's type from its own copy and
    // hands a copy of that with every change.
    TSonucBilgisi kopya;
    kopya.Kopyala(oturum);
    const GecmisSunucusu sunucu = sunucuCagrilari();
    // CariSecimi opens the per-account balances; any other opener gets the order balances.
    if (acan == BakiyeAcan::CariSecimi)
        CariBakiyeleriAc(p.pencere(), p.bagc, kopya, sunucu);
    else
        SiparisBakiyeleriAc(p.pencere(), p.bagc, kopya, sunucu);
}

void tumSiparisleriAc(shell::AnaPencere &p, int stokno)
{
    TumSiparisleriAc(p.pencere(), p.bagc, p.sbilgi, stokno, sunucuCagrilari());
}

}  // namespace varo::gecmis
