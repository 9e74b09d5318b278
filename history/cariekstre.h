#pragma once
// The account statement tab and the document dialogs behind its movements.

#include "history/gecmissunucusu.h"
#include "history/izgaraortak.h"

#include <QDialog>
#include <QObject>
#include <functional>
#include <memory>

class QLabel;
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

// "Evrak Ayrıntısı": the lines and totals of one invoice.
class Tayrinti_fatura : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *parent = nullptr);

    DataSet *fatura;
    DataSet *alt;
    DataSource *faturaKaynagi;
    GridView *cxGridDBTableView1;
    QLabel *_tarih, *_evrakcinsi, *_saticiadi, *_evrakno, *_vadegun;
    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;
    QPushButton *Kapat, *Button2;

    void EnIyile();
    void FaturaBilgisiGoster();
    void Button2Click();
};

// "Evrak Ayrıntı": the rows of one payment or collection.
class Tayrinti_tahsilat : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_tahsilat(QWidget *parent = nullptr);

    DataSet *TAH;
    DataSource *tahKaynagi;
    GridView *cxGridDBTableView1;
    QPushButton *Kapat, *Button2;

    void EnIyile();
    void Button2Click();
};

struct CariEkstreYeri {
    QWidget *pencere = nullptr;
    shell::TsTabSheet *sccariekstre = nullptr;
    shell::TMesgulAnimasyonu *gifekstre = nullptr;
};

// The tab "Cari Ekstre".
class CariEkstre : public QObject {
    Q_OBJECT
public:
    CariEkstre(const CariEkstreYeri &yer, const GecmisSunucusu &sunucu, Connection *bagc, const TSonucBilgisi *oturum,
               QObject *parent = nullptr);

    DataSet *EKSTRE;
    DataSource *DataSource_EKSTRE;
    GridView *cxGridDBTableView4;
    QMenu *popekstre;

    // Show the dialogs modally; tests put answers of their own here.
    std::function<int(Tayrinti_fatura &)> faturaCalistir;
    std::function<int(Tayrinti_tahsilat &)> tahsilatCalistir;

    void sccariekstreShow();
    void H1Click();
    void FaturaGoster(int idno);
    void TahsilatGoster(int idno);

signals:
    void yuklendi(bool hata);

private:
    CariEkstreYeri m_yer;
    GecmisSunucusu m_sunucu;
    Connection *m_bagc;
    const TSonucBilgisi *m_oturum;
    std::unique_ptr<GridYuklemesi> m_yukleme;
};

}  // namespace varo::gecmis
