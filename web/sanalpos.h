#pragma once
// "Sanal Pos": the dealer portal's card payment page with the account's
// number, branch, company name and balance, in the tab's embedded browser
// when the engine is new enough, else in Chrome, else not at all.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QWebEngineView;
class QWebEngineProfile;

namespace varo::shell {
class TsTabSheet;
}

namespace varo::web {

// The tab's embedded browser. The engine itself is made on the first
// navigation, so a window that never shows the page never starts it.
class TWebBrowser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString UserAgent READ UserAgent WRITE setUserAgent)
public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    QString UserAgent() const { return FUserAgent; }
    // Takes effect at once on the engine's next request.
    void setUserAgent(const QString &ua);

    void Navigate(const QUrl &adres);
    // The last address asked for; empty before the first.
    QUrl sonAdres() const { return m_sonAdres; }
    // Null until the first navigation, and where the engine is not built in.
    QWebEngineView *motor() const;

private:
    QString FUserAgent;
    QUrl m_sonAdres;
    QWebEngineView *m_motor = nullptr;
    QWebEngineProfile *m_profil = nullptr;
};

struct SanalPosSunucusu {
    // UI thread, silent: the balance text of the account; empty when the
    // server cannot be reached or answers nothing.
    std::function<QString(int carino)> cariDurumVer;
    // The account acted for now.
    std::function<int()> carino;
    std::function<QString()> cariAdi;
    // Scheme, host and port of the dealer portal.
    QString portalKoku;
    // The embedded engine's major version and Chrome's path (empty when none).
    std::function<int()> tarayiciSurumu;
    std::function<QString()> chromeYolu;
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString &program, const QStringList &argumanlar)> baslat;
    // Back to the stock list tab.
    std::function<void()> stokSekmesineDon;
};

class SanalPos : public QObject {
    Q_OBJECT
public:
    // Puts the browser into `sanalcart` and answers its showing.
    SanalPos(shell::TsTabSheet *sanalcart, SanalPosSunucusu sunucu, QObject *parent = nullptr);

    TWebBrowser *sitem = nullptr;

    void sanalcartShow();

    // Chrome's command line for an address: the encoded address, maximized.
    static QStringList chromeArgumanlari(const QString &kodluAdres);

private:
    shell::TsTabSheet *m_sayfa;
    SanalPosSunucusu m_sunucu;
};

} // namespace varo::web
