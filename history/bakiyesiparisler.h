#pragma once
// The order balances window, its quantity and price dialogs, and the
// all-orders view.

#include "history/bakiyeler.h"
#include "history/gecmissunucusu.h"
#include "history/hesaplar.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace varo {
class Connection;
class DataSet;
class DataSource;
class GridView;
namespace shell {
class TsTabSheet;
}
}  // namespace varo

namespace varo::gecmis {

class SiparisDipPaneli;

// "Bakiye Değiştir": the new quantity of one balance line.
class Tbakiyedegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *parent = nullptr);
    QLabel *barkod, *adi, *finishkod, *marka, *model;
    QLabel *alinansiparis, *teslimedilen, *elimizde, *eskibakiye;
    QSpinBox *adet;
    QPushButton *degistir, *vazgec;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Fiyat Değiştir": a balance line's price and discount.
class Tfiyatdegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *parent = nullptr);
    QDoubleSpinBox *_fiyat, *_iskonto;
    QLabel *LBLNET, *LABELKDV;
    QPushButton *degistir, *vazgec;

    void NetFiyatHesapla();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// "Bakiye Siparişler".
class Tbakiyesiparisler : public QDialog {
    Q_OBJECT
public:
    Tbakiyesiparisler(const GecmisSunucusu &sunucu, QWidget *parent = nullptr);
    ~Tbakiyesiparisler() override;

    Connection *bagim = nullptr;        // borrowed
    TSonucBilgisi *bilgi = nullptr;     // borrowed
    TSiparisDipAyrinti asagi;
    DataSet *bakiyesepet;
    DataSource *bakiyeDataSource1;
    GridView *cxGridDBTableView1;
    SiparisDipPaneli *dip;
    QMenu *PopupMenu1;
    QAction *B1, *B2, *F1;
    QPushButton *Kapat, *Button2;

    // Columns and menu items by the user type, for the given opener.
    void kullaniciKurallari(BakiyeAcan acan);

    void BakiyeAlalim();
    void Goster();
    void DipAyrintiAl(int idno);
    void ToplamlariHesapla();
    void AltBilgiGoster();
    void BakiyeKolonGenislikleri(int ekranGenisligi = -1);
    Toplamlar toplamlar() const { return m_toplamlar; }

    // Popup items.
    void B1Click();  // "Bakiyeyi Sil"
    void B2Click();  // "Bakiye Değiştir"
    void F1Click();  // "Fiyat Değiştir"
    void Button2Click();

    // Modal runs and the plain message box, replaceable in tests.
    std::function<int(Tbakiyedegistir &)> adetDialogu;
    std::function<int(Tfiyatdegistir &)> fiyatDialogu;
    std::function<void(const QString &baslik, const QString &metin)> duzBilgi;

private:
    void odakDegisti(int satir);
    template <class F>
    void hataylaCalis(F &&is);
    // Sends one line's change and reloads; false when it failed (the error
    // was shown) or this window cannot change lines (`yoksa` is shown).
    bool satirDegistir(const GecmisSunucusu::BakiyeDegisikligi &degistir, const BakiyeArgumanlari &a, const QString &yoksa);

    GecmisSunucusu m_sunucu;
    Toplamlar m_toplamlar;
};

// "Sipariş Hareketleri": every order line of the account, or only one item's.
class Ttumsiparisler : public QDialog {
    Q_OBJECT
public:
    Ttumsiparisler(const GecmisSunucusu &sunucu, QWidget *parent = nullptr);
    ~Ttumsiparisler() override;

    std::unique_ptr<Connection> bagim;  // this dialog's own copy
    TSonucBilgisi *bilgi = nullptr;     // shared
    int stokno = 0;
    DataSet *bakiyesepet;
    DataSource *bakiyeDataSource1;
    GridView *cxGridDBTableView1;
    QPushButton *Kapat, *Button2;

    void kullaniciKurallari();
    void Getir();
    void Goster();
    void Button2Click();

private:
    GecmisSunucusu m_sunucu;
};

// The ways into the windows. Each runs modally and frees the window after.
// The main window's menus: its own connection and session.
void SiparisBakiyeleriAc(QWidget *sahip, Connection &bagc, TSonucBilgisi &sbilgi, const GecmisSunucusu &sunucu);
// A customer chosen by a sales representative: the session copy carries the
// customer's account; the window is maximized.
void CariBakiyeleriAc(QWidget *sahip, Connection &bagc, TSonucBilgisi &kopya, const GecmisSunucusu &sunucu);
// All orders, or only those of one item (stokno 0: all), on a copy of the
// main connection.
void TumSiparisleriAc(QWidget *sahip, const Connection &bagc, TSonucBilgisi &sbilgi, int stokno,
                      const GecmisSunucusu &sunucu);

// The balances embedded in the "Bakiyeler" tab: a new window on every visit,
// gone when the tab is left.
class BakiyelerSekmesi : public QObject {
    Q_OBJECT
public:
    BakiyelerSekmesi(shell::TsTabSheet *sayfa, Connection &bagc, TSonucBilgisi &sbilgi, const GecmisSunucusu &sunucu,
                     QObject *parent = nullptr);
    Tbakiyesiparisler *benimbakiyesiparisler() const { return m_pencere; }

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

private:
    shell::TsTabSheet *m_sayfa;
    Connection &m_bagc;
    TSonucBilgisi &m_bilgi;
    GecmisSunucusu m_sunucu;
    QPointer<Tbakiyesiparisler> m_pencere;
};

}  // namespace varo::gecmis
