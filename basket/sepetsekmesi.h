#pragma once

#include "basket/sepethesap.h"
#include "shell/cerceve.h"

#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace varo {
class DataSet;
class DataSource;
class GridView;
namespace shell {
class TsTabSheet;
}
}  // namespace varo

namespace varo::sepet {

class SepetDeposu;
class TONAYSIP;

// A group of radio buttons whose items carry an integer id. Setting an index
// past the end selects the last item, as the order panel expects.
class TRadioGroup : public shell::TsGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &baslik, QWidget *parent = nullptr);
    void temizle();
    void ekle(const QString &metin, int id);
    int sayi() const;
    QList<QPair<QString, int>> ogeler() const;  // text and id of each item
    int ItemIndex() const;  // -1 when nothing is selected
    void setItemIndex(int i);
    QString secilenMetin() const;
    int secilenId() const;
    QString metin(int i) const;

signals:
    void Click();  // the user picked an item

private:
    QButtonGroup *m_grup;
    QList<int> m_idler;
};

// What the order needs of the session.
struct SepetOturumu {
    QString kullanici;  // ADI
    QString cariAdi;
    int musteriTipi = 0;
    QString carikod;
    int carino = 0;
    int sirano = 0;  // the user's own number, sent as the giver
};

struct SiparisArgumanlari {
    int carino = 0;
    int teslim = 0;
    int kargo = 0;      // cargo type
    QString aciklama;
    int verenid = 0;
    int kargoyeni = 0;  // carrier
};

// The server calls of the tab. Each answers false (nothing) when the
// connection could not be opened, which the connection has already told the
// user, and throws when the call itself failed or was refused.
struct SepetSunucusu {
    // Delivery modes and cargo types on one connection copy.
    std::function<bool(DataSet &teslim, DataSet &kargo)> teslimKargoVer;
    // The same on a worker: called on the UI thread, it takes what the call
    // needs and hands back the body that runs on the pool. A connection that
    // cannot be opened is reported from there through the UI thread.
    std::function<std::function<bool(DataSet &teslim, DataSet &kargo)>()> teslimKargoHazirla;
    std::function<bool(int gn, DataSet &hedef)> kargolarVer;
    std::function<bool(int satirno, const QString &aciklama)> sepetSatirSil;
    std::function<bool()> sepetHepsiniSil;
    std::function<bool(int sirano, int secim)> sepetSecimGuncelle;
    std::function<std::optional<bool>(const SiparisArgumanlari &)> siparisKaydet;
};

struct SepetIslemleri {
    std::function<SepetOturumu()> oturum;
    // The line change dialog shared with the catalogue; works on the current
    // record of the basket.
    std::function<void(int sirano)> sepetSatiriDegistir;
    // After select/deselect all the cursor goes back to the search box.
    std::function<void()> aramayaDon;
};

// The "Sepet" tab: the basket grid, its totals and popup, and the order panel.
class SepetSekmesi : public QObject {
    Q_OBJECT
public:
    SepetSekmesi(shell::TsTabSheet *ssepet, SepetDeposu *depo, SepetSunucusu sunucu, SepetIslemleri islemler,
                 QObject *parent = nullptr);
    ~SepetSekmesi() override;

    static const QString kSilSorusu;
    static const QString kSilindi;
    static const QString kHepsiniSilSorusu;
    static const QString kSepetSilindi;
    static const QString kGonderildi;
    static const QString kGondermeHatasi;

    shell::TsTabSheet *ssepet;
    SepetDeposu *depo;
    DataSource *DataSource_SEPET = nullptr;
    GridView *cxGridDBTableView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Deitir1 = nullptr, *SatrSil1 = nullptr, *HepsiniSil1 = nullptr;
    QFrame *panelsec = nullptr;
    QPushButton *Button4 = nullptr, *Button5 = nullptr;
    QLabel *aratoplaml = nullptr, *indiriml = nullptr, *nettutarl = nullptr, *vergil = nullptr,
           *geneltoplaml = nullptr;
    QFrame *Panel4 = nullptr;
    TRadioGroup *teslimbox = nullptr, *boxkargo = nullptr;
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;
    QPlainTextEdit *aciklamagir = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    DataSet *kargo = nullptr;

    DataSet *sepet() const;
    SepetToplami toplam() const { return m_toplam; }

    void ssepetShow();
    bool SepetiYenile();
    void SepetToplamlariHesapla();
    void SepetKolonGenislikleri();
    // Popup "Satır Değiştir": the change dialog for the focused line.
    void Deitir1Click();
    // Double click: on "Seç" the line's selection flips, elsewhere the change dialog.
    void cxGridDBTableView1DblClick();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button4Click() { hepsiniSec(1); }
    void Button5Click() { hepsiniSec(0); }
    void SepetSecimiGonder(int sirano, int secim);
    void TeslimKargoYukle();
    // The same on the pool (at once without a worker hook); the choices are
    // filled on the UI thread when the lists arrive.
    void TeslimKargoYukleArkaplanda();
    void boxkargoClick();
    void KargolariYukle(int gn);
    void kargocomboChange();
    void Button1Click();
    bool SiparisiKaydet(int kargoFirma, int kargoTuru, int teslim);
    void Button2Click();

    // Shows the summary modally; tests answer it themselves.
    std::function<int(TONAYSIP &)> onayCalistir;
    // Asks for the export file; empty when the user gave up.
    std::function<QString()> dosyaSec;

signals:
    void siparisGonderildi();

private:
    void izgaraKur();
    void altPanelKur();
    void yenilendi(int satirSayisi);
    void hepsiniSec(int deger);
    bool odakliSatiraGit(int &sirano);
    // The current line's selection: stored, sent, totals recomputed.
    void secimiYaz(int yeni);
    void satiriDegistir(int sirano);
    void teslimKargoDoldur(DataSet &teslim, DataSet &kargoTurleri);
    // While the rows are on their way the grid is left out of the page's
    // paint, for at most kSatirBeklemesiMs.
    void satirlariBekle(bool bekle);
    static constexpr int kSatirBeklemesiMs = 100;
    bool m_satirBekliyor = false;
    bool m_acilirkenYuklendi = false;  // loads started by the switch to the page
    quint64 m_beklemeNo = 0;
    quint64 m_teslimNesil = 0;  // as the basket's reloads: a late answer is dropped

    SepetSunucusu m_sunucu;
    SepetIslemleri m_islem;
    SepetToplami m_toplam;
};

}  // namespace varo::sepet
