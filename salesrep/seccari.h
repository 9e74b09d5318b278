#pragma once
// The customer selection of sales representatives: find a customer, see how
// many orders wait in each state, list customers by state, fetch reports,
// open a customer's balances, and choose the customer to act for.

#include "salesrep/temsilcikurallari.h"

#include <QDialog>
#include <QPushButton>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;

class TSonucBilgisi;
class TTusSonuclari;

namespace varo {
class DataSet;
class DataSource;
class GridView;
}  // namespace varo

namespace varo::temsilci {

class Ttarihsec;

// The server calls behind the window, made on the UI thread; each throws when
// the connection or the call fails. `bil` is the record to send a copy of.
struct SeccariSunucusu {
    std::function<int(const TSonucBilgisi &bil)> sepetSayisi;
    std::function<TTusSonuclari(const TSonucBilgisi &bil)> tusSonuclariVer;
    std::function<void(const TSonucBilgisi &bil, const QString &aranan, DataSet &hedef)> cariAra;
    std::function<void(const TSonucBilgisi &bil, int n, DataSet &hedef)> cariSepetVer;
    // The report's bytes and the size the server announced.
    std::function<RaporCevabi(const RaporIstegi &istek)> raporGetir;
    // The order balances of one customer, modal, owned by `sahip`; `bilgi` is
    // a copy of the session naming that customer, kept by the caller.
    std::function<void(QWidget *sahip, TSonucBilgisi &bilgi)> bakiyeleriGoster;
};

// A picture button with a word-wrapped caption under a small title, as the
// state buttons show their counts.
class TsBitBtn : public QPushButton {
    Q_OBJECT
public:
    TsBitBtn(const QString &baslik, const QColor &renk, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {155, 60}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_baslik;
    QColor m_renk;
};

class Tseccari : public QDialog {
    Q_OBJECT
public:
    // `bilgim` is the session record itself; choosing writes into it.
    Tseccari(TSonucBilgisi &bilgim, SeccariSunucusu sunucu, QWidget *parent = nullptr);
    ~Tseccari() override;

    // Operations.
    void SepetSayisiYaz();
    void TusSonuclari();
    void CariAramaYap();
    void CariDurumListele(int n);
    void CariSec();
    void RaporAc(int raporno, int carino, const QString &saticiadi, double tarih1, double tarih2);

    // Popup menu commands.
    void C1Click();
    void B1Click();
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();

    // Where the desktop's viewer is asked to open a saved report; tests
    // capture it.
    std::function<void(const QString &dosya)> pdfAc;
    // Runs the date dialog; true when it ended with "Seç".
    std::function<bool(Ttarihsec &)> tarihSor;
    // Folder reports are saved in.
    QString belgelerKlasoru;

    // Top panel.
    TsBitBtn *sBitBtn2 = nullptr;
    TsBitBtn *sepettus = nullptr, *alinditus = nullptr, *onaylanditus = nullptr, *goruldutus = nullptr,
             *parcalihazirlandi = nullptr, *hazirlanditus = nullptr, *sevktus = nullptr;
    QLineEdit *NEdit1 = nullptr;
    // Customer list.
    DataSet *CARILER = nullptr;
    DataSource *DataSource1 = nullptr;
    GridView *cxGrid1DBTableView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *C1 = nullptr, *B1 = nullptr, *CariAlSatTablosuSatcl1 = nullptr, *CariTopluAlacakVadeleri1 = nullptr;
    // Info panel.
    QSplitter *sSplitter1 = nullptr;
    QGroupBox *sGroupBox1 = nullptr;
    QLabel *carikod = nullptr, *cariadi = nullptr, *yetkili = nullptr, *ozelkod = nullptr, *anagrup = nullptr,
           *altgrup = nullptr, *adres1 = nullptr, *adres2 = nullptr, *ilce = nullptr, *vergi = nullptr,
           *telefon1 = nullptr, *telefon2 = nullptr, *fax1 = nullptr, *fax2 = nullptr, *gsm = nullptr,
           *email = nullptr, *indirim = nullptr, *vade = nullptr, *bakiye = nullptr;
    // Bottom.
    QPushButton *secbtn = nullptr;     // "Seç"
    QPushButton *vazgecbtn = nullptr;  // "Vazgeç"

protected:
    void showEvent(QShowEvent *e) override;

private:
    void listeyiDoldur(DataSet &gelen);
    void bilgiPaneliniDoldur(int satir);
    void aramaKutusunaDon();
    // The focused row's account number, 0 when none is focused.
    int odakCariNo() const;
    QString odakSatici() const;
    void raporIste(const RaporIstegi &istek);
    // Server hooks that are not set say so instead of doing nothing.
    template <class F>
    const F &kanca(const F &f, const char *ad) const;

    TSonucBilgisi &m_bilgim;
    SeccariSunucusu m_sunucu;
};

// Opens the window for one modal run with its counts filled; the dialog's
// result (QDialog::Accepted only when a customer was chosen).
int CariSecimiCalistir(QWidget *sahip, TSonucBilgisi &bilgim, const SeccariSunucusu &sunucu);

}  // namespace varo::temsilci
