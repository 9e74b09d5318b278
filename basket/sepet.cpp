#include "basket/sepet.h"

#include "basket/sepetsekmesi.h"
#include "basket/sepetsunucusu.h"
#include "catalogue/sepetbagi.h"
#include "protocol/transferobjects.h"
#include "shell/anapencere.h"

namespace varo::sepet {

void kur(shell::AnaPencere &p)
{
    // The catalogue keeps the basket lines (it adds to them and reloads them
    // after a change or another customer); the tab shows the same lines.
    SepetDeposu *depo = katalog::sepetDeposu(p);
    if (!depo) {
        shell::henuzHazirDegilEtiketi(p.ssepet);
        return;
    }
    SepetIslemleri is;
    is.oturum = [&p] {
        const TSonucBilgisi &s = p.sbilgi;
        SepetOturumu o;
        o.kullanici = s.ADI();
        o.cariAdi = s.CariAdi();
        o.musteriTipi = s.MusteriTipi();
        o.carikod = s.carikod();
        o.carino = s.CARINO();
        o.sirano = s.Sirano();
        return o;
    };
    is.sepetSatiriDegistir = [&p](int sirano) { katalog::sepetSatiriDegistir(p, sirano); };
    is.aramayaDon = [&p] { katalog::aramayaDon(p); };
    new SepetSekmesi(p.ssepet, depo, sepetSunucusu(p.bagc, [&p] { return p.oturumKopyasi(); }), std::move(is),
                     p.pencere());
}

}  // namespace varo::sepet
