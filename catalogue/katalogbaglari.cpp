/*
 * Makes the catalogue's server hooks for the main window and hooks the catalogue into that window.
 * Worker hooks run on the UI thread and capture a copy of the connection plus the customer number
 * or session. They return a body that opens the copy on the pool through AcikCalistir and copies
 * the server's result into the caller's data set. The other hooks use the window's main connection
 * bagc: they open it with BaglantiKur and close it after the call. kur makes the Katalog a child
 * of the window, and the free functions below find it again with findChild; before kur they find
 * nothing.
 */
#include "catalogue/katalogbaglari.h"

#include "catalogue/altpaneller.h"
#include "catalogue/katalog.h"
#include "catalogue/sepetbagi.h"
#include "catalogue/stokarama.h"
#include "catalogue/stoksekmesi.h"
#include "history/bakiyeler.h"
#include "history/siparisler.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"
#include "shell/anapencere.h"

#include <QIODevice>
#include <QLineEdit>

namespace varo::katalog {

namespace {

// Copies a reader into a data set the feature owns.
void kopyala(const DataSet *kaynak, DataSet &hedef)
{
    // The rows are copied into the caller's set, so the result does not depend on the client that
    // produced it.
    hedef.copyFrom(*kaynak);
}

}  // namespace

KatalogSunucusu katalogSunucusu(shell::AnaPencere &f)
{
    KatalogSunucusu s;
    // Called on the UI thread: the copies are taken here, when the task is
    // made, and the bodies on the pool hold only them, never the window.
    s.stokAraVaro = [&f](const QString &kod) {
        // The connection and session copy and the search text are captured by value when the task
        // is made, so later edits or window changes do not reach a running body.
        return [k = f.sunucuKopyasi(), kod](DataSet &hedef) {
            AcikCalistir(*k.baglanti, 0, [&](Connection &c) {
                TServerMethods1Client client(c);
                kopyala(client.StokAraVaro(kod, k.oturumKopyasi()), hedef);
            });
        };
    };
    s.varoYenilerVer = [&f] {
        // The customer number is read when the task is made: a load already running keeps the
        // customer it started for.
        return [c = f.baglantiKopyasi().baglanti, carino = f.sbilgi.CARINO()](DataSet &hedef) {
            AcikCalistir(*c, 0, [&](Connection &b) {
                TServerMethods1Client client(b);
                kopyala(client.VaroYenilerVer(carino), hedef);
            });
        };
    };
    s.varoKampanyaliVer = [&f] {
        return [c = f.baglantiKopyasi().baglanti, carino = f.sbilgi.CARINO(),
                tip = f.sbilgi.MusteriTipi()](DataSet &hedef) {
            AcikCalistir(*c, 0, [&](Connection &b) {
                TServerMethods1Client client(b);
                kopyala(client.VaroKampanyaliVer(carino, tip), hedef);
            });
        };
    };
    s.acilisEkranlarVer = [&f] {
        return [c = f.baglantiKopyasi().baglanti] {
            return AcikCalistir(*c, 0, [](Connection &b) {
                TServerMethods1Client client(b);
                QList<Duyuru> liste;
                // A missing list gives an empty one; each entry keeps its order number, picture,
                // title and search text.
                if (TAcilisEkranlar *l = client.AcilisEkranlarVer())
                    for (int i = 0; i < l->Count(); ++i)
                        liste.append({(*l)[i]->SiraNo(), (*l)[i]->Resim(), (*l)[i]->Baslik(), (*l)[i]->Arama()});
                return liste;
            });
        };
    };
    s.varodeAra = [&f](const QString &t) {
        return [c = f.baglantiKopyasi().baglanti, t](DataSet &hedef) {
            AcikCalistir(*c, 0, [&](Connection &b) {
                TServerMethods1Client client(b);
                kopyala(client.VarodeAra(t), hedef);
            });
        };
    };
    s.sepetVer = [&f](DataSet &hedef) {
        // When BaglantiKur fails this returns without a call and leaves the target as it was.
        if (!BaglantiKur(f.bagc, 1))
            return;
        {
            // The client lives in its own scope so it is gone before the connection is closed.
            TServerMethods1Client client(f.bagc);
            kopyala(client.SepetVer(f.sbilgi.CARINO()), hedef);
        }
        f.bagc.Close();
    };
    s.sepetVerHazirla = [&f] {
        // Copied here, on the UI thread: the copy is opened on the worker.
        std::shared_ptr<Connection> c = f.bagc.CloneConnection();
        const int carino = f.sbilgi.CARINO();
        return std::function<void(DataSet &)>([c, carino](DataSet &hedef) {
            if (!BaglantiKur(*c, 1))
                return;
            // Closed on this thread, whose socket it is, also when the call throws.
            const std::unique_ptr<Connection, void (*)(Connection *)> kapat(c.get(), [](Connection *k) { k->Close(); });
            TServerMethods1Client client(*c);
            kopyala(client.SepetVer(carino), hedef);
        });
    };
    s.resimVer = [&f](int stokno) -> std::optional<QByteArray> {
        if (!BaglantiKur(f.bagc, 1))
            return std::nullopt;
        std::optional<QByteArray> sonuc;
        {
            TServerMethods1Client client(f.bagc);
            qint64 boy = 0;
            QIODevice *akis = client.ResimVer5(stokno, boy);
            QByteArray b;
            char blok[1024];
            // Reads in 1024-byte blocks until a read returns fewer: 2500 bytes come as 1024, 1024,
            // 452, and 2048 bytes need a last read of 0 to stop.
            for (;;) {
                const qint64 n = akis->read(blok, sizeof blok);
                if (n > 0)
                    b.append(blok, n);
                if (n < qint64(sizeof blok))
                    break;
            }
            // Bytes count only when a size was announced and matches exactly; otherwise the result
            // is nothing and no picture is shown.
            if (boy != 0 && b.size() == boy)
                sonuc = b;
        }
        f.bagc.Close();
        return sonuc;
    };
    // One factory serves adding and changing; they differ in the server method and in the last
    // argument, a.k for adding and the basket line number for changing.
    auto satir = [&f](bool ekle) {
        return [&f, ekle](const SepetSatiriArgumanlari &a) {
            if (!BaglantiKur(f.bagc, 1))
                return 0;
            int r;
            {
                TServerMethods1Client client(f.bagc);
                r = ekle ? client.SepetEkle(f.oturumKopyasi(), a.carino, a.stokno, a.barkod, a.stokadi, a.miktar, a.kdv,
                                            a.fiyat, a.indirim, a.verenid, a.k)
                         : client.SepetGuncelle(f.oturumKopyasi(), a.carino, a.stokno, a.barkod, a.stokadi, a.miktar, a.kdv,
                                                a.fiyat, a.indirim, a.verenid, a.sepetsirano);
            }
            f.bagc.Close();
            return r;
        };
    };
    s.sepetEkle = satir(true);
    s.sepetGuncelle = satir(false);
    return s;
}

void kur(shell::AnaPencere &p)
{
    durumAciklamasiKur(p.Panel3);
    kayanPanelKur(p.Panel5);
    // Positional aggregate initialisation: the order must follow KatalogYeri's fields, and a swap
    // of two pages or two animations would still compile.
    const KatalogYeri yer{p.pencere(), p.Panel2Duzeni, p.sPageControl1, p.sstoklistesi, p.syeniler,
                          p.skampanyali, p.sTabSheetduyuru, p.ssepet, p.sTabSheet2, p.gifstokara,
                          p.gifyeniler, p.gifkampanyali, p.gifduyuru, p.gifvaroara};
    // Read on each call, so each dialog gets the current customer and exchange rates.
    const auto oturum = [&p] {
        const TSonucBilgisi &s = p.sbilgi;
        return Oturum{s.MusteriTipi(), s.carikod(), s.CARINO(), s.Sirano(), p._USDKUR, p._EURKUR};
    };
    // Parented to the window, which owns it and where stokAra and the others look it up.
    auto *k = new Katalog(yer, katalogSunucusu(p), oturum, p.pencere());
    k->baglantilar.siparisBakiyeleriAc = [&p] {
        gecmis::siparisBakiyeleriniAc(p, p.sbilgi, gecmis::BakiyeAcan::StokListesi);
    };
    k->baglantilar.tumSiparisleriAc = [&p](int stokno) { gecmis::tumSiparisleriAc(p, stokno); };
    p.kancalar.stokAra = [](shell::AnaPencere &w, const QString &t) { stokAra(w, t); };
    p.kancalar.kayanYaziYukle = [](shell::AnaPencere &w, const QString &t) { KayanYaziGoster(w.pencere(), t); };
    // A customer change reloads the basket and clears the stock rows through cariDegisti.
    p.cariDegistigindeCalistir([k] { k->cariDegisti(); });
}

void stokAra(shell::AnaPencere &p, const QString &metin)
{
    // Before kur there is no catalogue, and the user is told it is not ready.
    if (auto *k = p.pencere()->findChild<Katalog *>())
        k->stokSekmesi->metniAra(metin);
    else
        shell::henuzHazirDegil();
}

sepet::SepetDeposu *sepetDeposu(shell::AnaPencere &p)
{
    auto *k = p.pencere()->findChild<Katalog *>();
    return k ? k->sepetDeposu : nullptr;
}

void sepetSatiriDegistir(shell::AnaPencere &p, int sirano)
{
    if (auto *k = p.pencere()->findChild<Katalog *>())
        k->SepetSatiriDegistir(sirano);
    else
        shell::henuzHazirDegil();
}

void aramayaDon(shell::AnaPencere &p)
{
    auto *k = p.pencere()->findChild<Katalog *>();
    // A disabled edit means a stock search is running, so focus is left where it is.
    if (!k || !k->stokSekmesi->araedit->isEnabled())
        return;
    k->stokSekmesi->araedit->selectAll();
    k->stokSekmesi->araedit->setFocus();
}

}  // namespace varo::katalog
