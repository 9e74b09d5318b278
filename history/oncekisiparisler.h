#pragma once
// The previous orders tab and the order detail dialog.

#include "history/gecmissunucusu.h"
#include "history/izgaraortak.h"

#include <QDialog>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPushButton;

namespace varo {
class Connection;
class DataSet;
class DataSource;
class GridView;
namespace shell {
class TsTabSheet;
class TMesgulAnimasyonu;
}  // namespace shell
}  // namespace varo

namespace varo::gecmis {

class SiparisDipPaneli;

// "Sipariş Ayrıntısı": the lines of one order with its footer and totals.
class Tayrinti_siparis : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *parent = nullptr);

    DataSet *sepet;
    DataSource *DataSource1;
    GridView *cxGridDBTableView1;
    TSiparisDipAyrinti asagi;
    SiparisDipPaneli *dip;
    QPushButton *Button1, *Button2;

    // Totals over every line, order data, placement.
    void SepetHesapla();
    void SiparisKolonGenislikleri();
    void Button2Click();
};

struct OncekiSiparislerYeri {
    QWidget *pencere = nullptr;  // owner of the dialogs
    shell::TsTabSheet *sonceki = nullptr;
    shell::TMesgulAnimasyonu *gifoncekiler = nullptr;
};

// The tab "Sipariş Durumları".
class OncekiSiparisler : public QObject {
    Q_OBJECT
public:
    OncekiSiparisler(const OncekiSiparislerYeri &yer, const GecmisSunucusu &sunucu, Connection *bagc,
                     const TSonucBilgisi *oturum, QObject *parent = nullptr);

    DataSet *ONCEKILER;
    DataSource *DataSource_ONCEKI;
    GridView *cxGridDBTableView2;
    QMenu *poponceki;

    // The popup's ways into the balances and all orders; set by the wiring.
    std::function<void()> siparisBakiyeleriAc;
    std::function<void(int stokno)> tumSiparisleriAc;
    // Shows the detail modally; tests put an answer of their own here.
    std::function<int(Tayrinti_siparis &)> dialogCalistir;

    void soncekiShow();
    void S1Click();
    bool yukleniyor() const { return m_yukleme->suruyor(); }

signals:
    void yuklendi(bool hata);

private:
    OncekiSiparislerYeri m_yer;
    GecmisSunucusu m_sunucu;
    Connection *m_bagc;
    const TSonucBilgisi *m_oturum;
    std::unique_ptr<GridYuklemesi> m_yukleme;
};

}  // namespace varo::gecmis
