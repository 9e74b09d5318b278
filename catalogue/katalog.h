#pragma once

#include "catalogue/sepeteekle.h"
#include "catalogue/vitrinsekmeleri.h"
#include "shell/kanca.h"

#include <QObject>
#include <functional>
#include <optional>

class QDialog;
class QHBoxLayout;
class QWidget;

namespace varo::sepet {
class SepetDeposu;
}

namespace varo::katalog {

class StokSekmesi;
class FiyatListesi;
class Tstokayarinti;

// The window parts the catalogue fills.
struct KatalogYeri {
    QWidget *pencere = nullptr;
    QHBoxLayout *aramaCubugu = nullptr;
    shell::TsPageControl *sayfalar = nullptr;
    shell::TsTabSheet *sstoklistesi = nullptr, *syeniler = nullptr, *skampanyali = nullptr,
                      *sTabSheetduyuru = nullptr, *ssepet = nullptr,
                      *sTabSheet2 = nullptr;
    shell::TMesgulAnimasyonu *gifstokara = nullptr, *gifyeniler = nullptr, *gifkampanyali = nullptr,
                             *gifduyuru = nullptr, *gifvaroara = nullptr;
};

// The server calls behind the catalogue. Those marked "worker" are called on
// the UI thread when the task is made and hand back the body the pool runs,
// with its own copy of the connection and session taken then; the others run
// on the UI thread with the main connection. All throw (the worker ones from
// their body) when the connection or the call fails.
template <class... A>
using Hazirlik = shell::Kanca<std::function<void(DataSet &hedef)>(A...)>;
struct KatalogSunucusu {
    Hazirlik<const QString &> stokAraVaro{"katalog.stokAraVaro"};                               // worker
    Hazirlik<> varoYenilerVer{"katalog.varoYenilerVer"};                                        // worker
    Hazirlik<> varoKampanyaliVer{"katalog.varoKampanyaliVer"};                                  // worker
    shell::Kanca<std::function<QList<Duyuru>()>()> acilisEkranlarVer{"katalog.acilisEkranlarVer"};  // worker
    Hazirlik<const QString &> varodeAra{"katalog.varodeAra"};                                   // worker
    shell::Kanca<void(DataSet &hedef)> sepetVer{"katalog.sepetVer"};
    // The basket for a worker: called on the UI thread, hands back the body
    // the pool runs, with a connection of its own.
    shell::Kanca<std::function<void(DataSet &hedef)>()> sepetVerHazirla{"katalog.sepetVerHazirla"};
    // Picture bytes checked against the announced size; nothing when there is none.
    shell::Kanca<std::optional<QByteArray>(int stokno)> resimVer{"katalog.resimVer"};
    shell::Kanca<int(const SepetSatiriArgumanlari &)> sepetEkle{"katalog.sepetEkle"};        // 1 when added
    shell::Kanca<int(const SepetSatiriArgumanlari &)> sepetGuncelle{"katalog.sepetGuncelle"};  // 1 when changed
};

// Where the catalogue leads into other features (the stock list's popup).
struct KatalogBaglantilari {
    shell::Kanca<void()> siparisBakiyeleriAc{"katalog.siparisBakiyeleriAc"};         // "Sipariş Bakiyeleriniz"
    shell::Kanca<void(int stokno)> tumSiparisleriAc{"katalog.tumSiparisleriAc"};  // "Siparişleri Göster"
};

// Stock search, showcase tabs and the way into the basket, wired together.
class Katalog : public QObject {
    Q_OBJECT
public:
    Katalog(const KatalogYeri &yer, KatalogSunucusu sunucu, std::function<Oturum()> oturum,
            QObject *parent = nullptr);
    ~Katalog() override;

    StokSekmesi *stokSekmesi = nullptr;
    UrunVitrini *yeniler = nullptr;
    UrunVitrini *kampanya = nullptr;
    DuyuruVitrini *duyurular = nullptr;
    FiyatListesi *fiyatListesi = nullptr;
    sepet::SepetDeposu *sepetDeposu = nullptr;
    KatalogBaglantilari baglantilar;

    void StoktanSepeteEkle(int stokno);
    void YenilerdenSepeteEkle(int stokno);
    void KampanyadanSepeteEkle(int stokno);
    void SepetSatiriDegistir(int sirano);
    void SepetiYenile();
    // Another customer was chosen: the basket is the new customer's, the
    // stock rows priced for the old one go.
    void cariDegisti();

    // Shows the dialog modally; tests put an answer of their own here.
    std::function<int(Tstokayarinti &)> dialogCalistir;

private:
    void sayfayaGec(shell::TsTabSheet *sayfa);
    void vitrindenSec(UrunVitrini *v, int stokno, bool kampanyadan);
    void dialogla(SepeteEkleGorunum g, const DataSet *kaynak);
    void resimYukle(Tstokayarinti &d, int stokno);

    KatalogYeri m_yer;
    KatalogSunucusu m_sunucu;
    std::function<Oturum()> m_oturum;
};

}  // namespace varo::katalog
