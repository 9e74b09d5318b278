#include "history/gecmis.h"

#include "history/bakiyesiparisler.h"
#include "history/cariekstre.h"
#include "history/oncekisiparisler.h"

namespace varo::gecmis {

Gecmis::Gecmis(const GecmisYeri &yer, const GecmisSunucusu &sunucu, Connection &bagc, TSonucBilgisi &sbilgi,
               QObject *parent)
    : QObject(parent), m_yer(yer), m_sunucu(sunucu), m_bagc(bagc), m_bilgi(sbilgi)
{
    oncekiler = new OncekiSiparisler({yer.pencere, yer.sonceki, yer.gifoncekiler}, sunucu, &bagc, &sbilgi, this);
    oncekiler->siparisBakiyeleriAc = [this] { SiparisBakiyeleriAc(); };
    oncekiler->tumSiparisleriAc = [this](int stokno) { TumSiparisleriAc(stokno); };
    ekstre = new CariEkstre({yer.pencere, yer.sccariekstre, yer.gifekstre}, sunucu, &bagc, &sbilgi, this);
    bakiyeler = new BakiyelerSekmesi(yer.sTabbakiyeler, bagc, sbilgi, sunucu, this);
}

void Gecmis::SiparisBakiyeleriAc() { gecmis::SiparisBakiyeleriAc(m_yer.pencere, m_bagc, m_bilgi, m_sunucu); }

void Gecmis::TumSiparisleriAc(int stokno) { gecmis::TumSiparisleriAc(m_yer.pencere, m_bagc, m_bilgi, stokno, m_sunucu); }

void Gecmis::CariBakiyeleriAc(TSonucBilgisi &kopya) { gecmis::CariBakiyeleriAc(m_yer.pencere, m_bagc, kopya, m_sunucu); }

}  // namespace varo::gecmis
