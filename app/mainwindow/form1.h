#pragma once
// The main window: header, search bar, the ten tabs, legend and ticker.
// Feature areas install their contents into the pages and panels exposed
// here (see Form1Kancalari).

#include "app/mainwindow/acilis.h"
#include "shell/anapencere.h"
#include "shell/cerceve.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"

#include <QMainWindow>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace varo::mainwindow {

class TForm1;

// What the program's own wiring (login, start-up) plugs into the window;
// the features' hooks are in shell::PencereKancalari.
struct Form1Kancalari {
    // Builds the contents of pages and panels at the end of the constructor.
    // Tests put their own contents here; the program wires its features
    // after construction, so an empty list is the normal case.
    std::vector<std::function<void(TForm1 &)>> kurulumlar;
    // The login dialog; true when it ended with OK (the session is then filled).
    shell::Kanca<bool(TForm1 &)> girisDialogu{"girisDialogu"};
    // Column changes of the feature grids after login.
    shell::Kanca<void(TForm1 &, const MusteriAyari &)> kolonAyarla{"kolonAyarla"};
    // The server side of the start-up task.
    shell::Kanca<std::shared_ptr<AcilisSunucusu>(TForm1 &)> acilisSunucusu{"acilisSunucusu"};
    // General menu: "Şifre Değiştirme İsteği" (N4).
    shell::Kanca<void(TForm1 &)> sifreDegistirme{"sifreDegistirme"};
};
Form1Kancalari &form1Kancalari();

class TForm1 : public QMainWindow, public shell::AnaPencere, private AcilisArayuzu {
    Q_OBJECT
public:
    static const QString kUygulamaBasligi; // task bar (two blanks)
    static const QString kPencereBasligi;  // window caption (one blank)
    static const QString kCikisSorusu;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QWidget *pencere() override { return this; }

    // Start-up sequence: look, titles, identity, server address, login,
    // start-up task. Returns only after a successful login.
    void FormCreate();
    void GirisYap();
    void musteriAyariUygula(const MusteriAyari &a);
    void baslangicGoreviniBaslat();
    void AcilisGoster();
    // "Başka Cari Seç" (musteritus).
    void CariSecimiAc();
    // The four badges of the start-up task, again from the server.
    void rozetleriYenile();

    QString portalHost;
    QString portalPort;

    int _acilisadet = 0;
    bool _acilisgoruldu = false;

    // Header.
    QFrame *Panel1 = nullptr;
    QWidget *GridPanel1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    QToolButton *sSpeedButton1 = nullptr;
    shell::TRxGIFAnimator *RxGIFAnimator1 = nullptr;

    // Search bar.
    QFrame *Panel2 = nullptr;
    QLabel *kurlar = nullptr;

    // Icon of the tab image list by index; null icon for unused indexes.
    static QIcon sekmeSimgesi(int index);

public slots:
    void G1Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void cerceveKur();
    void sekmeleriKur();
    bool FormCloseQuery();

    // The start-up task's visible side.
    void baslikYaz(const QString &kullanici, const QString &cari, const QString &satici) override;
    void kayanYaziYukle(const QString &metin) override;
    void bannerYukle(const QByteArray &resim) override;
    void rozetYaz(const QString &sayfa, int deger) override;
    void kurlariYaz(double usd, double eur, const QString &metin) override;

    QLabel *m_kayanYedek = nullptr;
};

} // namespace varo::mainwindow
