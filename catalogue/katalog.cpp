/*
 * Builds the stock tab, the two showcase tabs, the announcements, the price list and the basket
 * store from the window parts and server hooks, and sends a chosen item into the add-to-basket
 * dialog. A stock row, a showcase double click and a basket line all end in dialogla. It receives
 * a view made from the source data set and a session taken from m_oturum. After the dialog is
 * accepted it calls sepetEkle or sepetGuncelle and reloads the basket. Errors while filling the
 * dialog go to GenelHataGoster, and server call errors become a message, so in both cases the
 * window stays usable.
 */
#include "catalogue/katalog.h"

#include "shell/arkaplan.h"
#include "shell/cerceve.h"
#include "shell/mesajkutusu.h"
#include "basket/sepetdeposu.h"
#include "catalogue/fiyatlistesi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoksekmesi.h"
#include "protocol/dataset.h"
#include "server/cagrihatasi.h"

#include <exception>

namespace varo::katalog {

namespace {

// Rethrowing recovers the text of a std::exception; anything else gets a fixed text. Callers pass
// std::current_exception() from inside a catch, so the pointer is never empty.
QString hataYazisi(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

// Filling the dialog reads the server's columns by name; a table without one
// of them shows the error's text and leaves the window usable.
template <class F>
void genelHataIle(F &&is)
{
    try {
        is();
    } catch (...) {
        // The exception is passed on as a pointer, so GenelHataGoster picks the text for each
        // error type.
        shell::GenelHataGoster(std::current_exception());
    }
}

}  // namespace

Katalog::Katalog(const KatalogYeri &yer, KatalogSunucusu sunucu, std::function<Oturum()> oturum, QObject *parent)
    : QObject(parent), m_yer(yer), m_sunucu(std::move(sunucu)), m_oturum(std::move(oturum))
{
    // The direct basket call is always set; the worker variant replaces the store's own only when
    // the hook is set.
    sepetDeposu = new sepet::SepetDeposu(this);
    sepetDeposu->sepetVer = m_sunucu.sepetVer;
    if (m_sunucu.sepetVerHazirla)
        sepetDeposu->sepetVerHazirla = m_sunucu.sepetVerHazirla;

    StokSekmesiIslemleri is;
    is.stokAraVaro = m_sunucu.stokAraVaro;
    // The pointer is read on each call, so the tab always gets the store's current data set.
    is.sepet = [this] { return sepetDeposu->sepet; };
    is.sepetiYenile = [this] { SepetiYenile(); };
    is.stoktanSepeteEkle = [this](int n) { StoktanSepeteEkle(n); };
    is.sepetSatiriDegistir = [this](int s) { SepetSatiriDegistir(s); };
    is.siparisBakiyeleriAc = [this] { baglantilar.siparisBakiyeleriAc(); };
    is.tumSiparisleriAc = [this](int stokno) { baglantilar.tumSiparisleriAc(stokno); };
    stokSekmesi = new StokSekmesi({yer.aramaCubugu, yer.sayfalar, yer.sstoklistesi, yer.gifstokara}, is, this);

    yeniler = new UrunVitrini(UrunVitrini::Yeniler, yer.syeniler, yer.gifyeniler, this);
    yeniler->yukle = m_sunucu.varoYenilerVer;
    // Both showcases share vitrindenSec; only the flag decides whether a new item goes through the
    // campaign or the new-items filler.
    yeniler->ciftTiklandi = [this](int n) { vitrindenSec(yeniler, n, false); };
    kampanya = new UrunVitrini(UrunVitrini::Kampanya, yer.skampanyali, yer.gifkampanyali, this);
    kampanya->yukle = m_sunucu.varoKampanyaliVer;
    kampanya->ciftTiklandi = [this](int n) { vitrindenSec(kampanya, n, true); };

    duyurular = new DuyuruVitrini(yer.sTabSheetduyuru, yer.gifduyuru, this);
    duyurular->yukle = m_sunucu.acilisEkranlarVer;
    duyurular->kampanyayaGit = [this] { sayfayaGec(m_yer.skampanyali); };
    duyurular->yenilereGit = [this] { sayfayaGec(m_yer.syeniler); };
    duyurular->ara = [this](const QString &t) { stokSekmesi->metniAra(t); };

    fiyatListesi = new FiyatListesi(yer.sTabSheet2, yer.gifvaroara, this);
    fiyatListesi->varodeAra = m_sunucu.varodeAra;

    // The default runs the dialog modally and returns its result code.
    dialogCalistir = [](Tstokayarinti &d) { return d.exec(); };
}

Katalog::~Katalog() = default;

void Katalog::sayfayaGec(shell::TsTabSheet *sayfa)
{
    // A tab hidden from this user (the campaign tab of type 4) stays out of
    // sight also when an announcement points at it.
    if (!m_yer.sayfalar || !sayfa)
        return;
    // indexOf gives -1 for a page that is not in this control, which also ends here.
    const int i = m_yer.sayfalar->indexOf(sayfa);
    if (i >= 0 && m_yer.sayfalar->isTabVisible(i))
        m_yer.sayfalar->setActivePage(sayfa);
}

void Katalog::SepetiYenile()
{
    // When the reload fails the basket tab keeps the count it showed.
    if (sepetDeposu->SepetiYenile()) {
        if (m_yer.ssepet)
            m_yer.ssepet->setBagTag(sepetDeposu->satirSayisi());
    }
}

void Katalog::cariDegisti()
{
    if (!sepetDeposu->SepetiYenile()) {
        // The lines held belong to the customer acted for until now; a double
        // click must not offer them for change in the new customer's name.
        sepetDeposu->bosalt();
        if (m_yer.ssepet)
            m_yer.ssepet->setBagTag(0);
    } else if (m_yer.ssepet) {
        // After a successful reload the tab shows the new customer's line count; the stock tab is
        // told last, whichever way the reload went.
        m_yer.ssepet->setBagTag(sepetDeposu->satirSayisi());
    }
    stokSekmesi->cariDegisti();
}

void Katalog::vitrindenSec(UrunVitrini *v, int stokno, bool kampanyadan)
{
    DataSet *s = sepetDeposu->sepet;
    // A basket never loaded is loaded once here, so an item already in it can be found.
    if (!s->isActive())
        SepetiYenile();
    // Moves the showcase's current row to the item, since the fillers called below are given the
    // whole data set and not the number.
    v->veri->locate(QStringLiteral("STOK_STOKNO"), stokno);
    // An item already in the basket opens the change dialog for that line rather than adding a
    // second one; a basket without SIRANO passes 0.
    if (s->isActive() && s->findField(QStringLiteral("STOKNO")) && s->locate(QStringLiteral("STOKNO"), stokno)) {
        const Field *sira = s->findField(QStringLiteral("SIRANO"));
        SepetSatiriDegistir(sira ? int(sira->asInteger()) : 0);
        return;
    }
    if (kampanyadan)
        KampanyadanSepeteEkle(stokno);
    else
        YenilerdenSepeteEkle(stokno);
}

void Katalog::StoktanSepeteEkle(int)
{
    genelHataIle([this] { dialogla(stoktanDoldur(*stokSekmesi->stok, m_oturum()), stokSekmesi->stok); });
}

void Katalog::YenilerdenSepeteEkle(int)
{
    genelHataIle([this] { dialogla(yenilerdenDoldur(*yeniler->veri, m_oturum()), yeniler->veri); });
}

void Katalog::KampanyadanSepeteEkle(int)
{
    genelHataIle([this] { dialogla(kampanyadanDoldur(*kampanya->veri, m_oturum()), kampanya->veri); });
}

void Katalog::SepetSatiriDegistir(int)
{
    genelHataIle([this] { dialogla(sepettenDoldur(*sepetDeposu->sepet, m_oturum()), sepetDeposu->sepet); });
}

void Katalog::resimYukle(Tstokayarinti &d, int stokno)
{
    // Without a picture hook the dialog opens with no picture; a failing picture call is reported
    // but the dialog still opens.
    if (!m_sunucu.resimVer)
        return;
    try {
        if (const auto resim = m_sunucu.resimVer(stokno))
            d.resimGoster(*resim);
    } catch (...) {
        shell::Bildir(hataYazisi(std::current_exception()), shell::mtError);
    }
}

void Katalog::dialogla(SepeteEkleGorunum g, const DataSet *kaynak)
{
    Tstokayarinti d(m_yer.pencere);
    resimYukle(d, g.stokno);
    d.doldur(g);
    // Cancel or close ends here with no server call.
    if (dialogCalistir(d) != QDialog::Accepted)
        return;
    // The session is read again for the server call, separately from the one the view was filled
    // with.
    const Oturum o = m_oturum();
    if (g.kaynak == Kaynak::Sepet) {
        try {
            if (m_sunucu.sepetGuncelle)
                m_sunucu.sepetGuncelle(SepetSatiriGuncelleArgumanlari(*kaynak, o, g.sirano, d.miktar(),
                                                                      d.birimFiyat(), d.indirimOrani()));
        } catch (...) {
            // A refusal (bad quantity, discount, unknown item) says why; only
            // a call that got no answer is a connection failure.
            shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
        }
        SepetiYenile();  // whatever the answer, the basket shows the server's state
        return;
    }
    try {
        // Only a result of 1 reloads the basket; 0, including a failed connection, or any other
        // value leaves it as shown.
        if (m_sunucu.sepetEkle
            && m_sunucu.sepetEkle(SepetSatiriEkleArgumanlari(*kaynak, o, d.miktar(), d.birimFiyat(), d.indirimOrani()))
                   == 1)
            SepetiYenile();
    } catch (...) {
        shell::Bildir(cagriHatasiMetni(std::current_exception()), shell::mtError);
    }
}

}  // namespace varo::katalog
