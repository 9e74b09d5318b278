#pragma once
// The main window as the features see it: the session, the connection, the
// parts they fill and the hooks through which the window calls them. The
// window fills it; features receive it in their wiring function.

#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "shell/cerceve.h"
#include "shell/kanca.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace varo::shell {

class AnaPencere;

// What a background call needs of the window, copied on the UI thread when
// the task is made: the pool never waits for the UI thread to read the window,
// and a body that outlives the window holds nothing of it. The connection is
// opened by the body, on its own thread (see AcikCalistir).
struct SunucuKopyasi {
    std::shared_ptr<Connection> baglanti;          // not open
    std::shared_ptr<const TSonucBilgisi> oturum;  // null for a connection-only copy
    // A copy of the session for one call, which takes it over.
    std::unique_ptr<TSonucBilgisi> oturumKopyasi() const;
};

// What the window asks of the features. Each is set by a feature's wiring
// function; an unset one is reported at start-up.
struct PencereKancalari {
    // The opening advertisements; the text the dialog returned, nothing when
    // it did not end with OK.
    Kanca<std::optional<QString>(AnaPencere &)> acilisReklami{"acilisReklami"};
    // "Başka Cari Seç": the customer selection, run modally; it writes the
    // chosen customer into the session.
    Kanca<void(AnaPencere &)> cariSecimi{"cariSecimi"};
    // The customer selection of sales representatives during login; true when
    // it ended with OK.
    Kanca<bool(AnaPencere &, QWidget *sahip)> girisCariSecimi{"girisCariSecimi"};
    // Puts a text into the search box and searches as the "Ara" button does.
    Kanca<void(AnaPencere &, const QString &)> stokAra{"stokAra"};
    // General menu.
    Kanca<void(AnaPencere &)> mailGonder{"mailGonder"};   // M1
    Kanca<void(AnaPencere &)> webSitesiAc{"webSitesiAc"}; // websitesi1
    // The ticker's text: stop, clear, one HTML item when not empty, start.
    // Optional: without it the text stands still in Panel5.
    std::optional<std::function<void(AnaPencere &, const QString &)>> kayanYaziYukle;
};

class AnaPencere {
public:
    virtual ~AnaPencere();

    virtual QWidget *pencere() = 0;

    // The session as the server answered the login, and the main connection
    // (UI thread only); background calls work on copies of both.
    TSonucBilgisi sbilgi;
    Connection bagc;
    double _USDKUR = 1.0;
    double _EURKUR = 1.0;

    // A copy of the session for one call.
    std::unique_ptr<TSonucBilgisi> oturumKopyasi() const;
    // For background bodies, taken on the UI thread when the task is made.
    SunucuKopyasi sunucuKopyasi() const;
    SunucuKopyasi baglantiKopyasi() const;  // the connection only

    PencereKancalari kancalar;

    // Run after the customer selection, whatever it ended with, so that the
    // features reload for the customer now in the session.
    void cariDegistigindeCalistir(std::function<void()> is);

    // Header and general menu.
    QMenu *Genelmenu = nullptr;
    QAction *M1 = nullptr, *N8 = nullptr, *N4 = nullptr, *N3 = nullptr, *websitesi1 = nullptr, *N2 = nullptr,
            *G1 = nullptr;

    // Search bar: search widgets go into Panel2Duzeni before `kurlar`.
    QHBoxLayout *Panel2Duzeni = nullptr;
    QPushButton *musteritus = nullptr;
    TMesgulAnimasyonu *gifstokara = nullptr, *gifyeniler = nullptr, *gifkampanyali = nullptr,
                      *gifduyuru = nullptr, *gifekstre = nullptr, *gifoncekiler = nullptr,
                      *gifsanalpos = nullptr, *gifvaroara = nullptr;

    // Tabs.
    TsPageControl *sPageControl1 = nullptr;
    TsTabSheet *sstoklistesi = nullptr, *ssepet = nullptr, *sonceki = nullptr, *sccariekstre = nullptr,
               *syeniler = nullptr, *skampanyali = nullptr, *sTabSheetduyuru = nullptr,
               *sTabbakiyeler = nullptr, *sTabSheet2 = nullptr, *sanalcart = nullptr;

    // Legend and ticker.
    QFrame *Panel3 = nullptr;
    QFrame *Panel5 = nullptr;

protected:
    void cariDegistiBildir();

private:
    std::vector<std::function<void()>> m_cariDegisti;
};

// What a part that is not built yet answers, kind Bilgi.
inline const QString kHenuzHazirDegil = QStringLiteral("Bu bölüm henüz hazır değil.");
void henuzHazirDegil();
// A tab page that has no contents yet says so.
void henuzHazirDegilEtiketi(TsTabSheet *sayfa);

} // namespace varo::shell
