/*
 * Fills the login, start-up and password hooks with server-backed versions, and routes connection
 * errors to an error box on the UI thread. For the start-up task, AcilisSunucusuBag takes a
 * connection template and a session copy when it is made. Each baglan clones the template,
 * connects, and wraps the result in AcilisBaglantisiSunucu. That wrapper forwards each call to
 * TServerMethods1Client and closes its connection when destroyed.
 */
#include "app/mainwindow/sunucubaglari.h"

#include "app/login/giris.h"
#include "app/login/girissunucusu.h"
#include "shell/mesajkutusu.h"
#include "protocol/transferobjects.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

#include <QApplication>
#include <QThread>

namespace varo::mainwindow {

namespace {

void uiThreadindeGoster(const QString &metin)
{
    auto goster = [metin] { shell::MesajKutusu(metin, shell::mtError, {shell::mbOK}, shell::mbOK); };
    // From another thread the box is shown through a blocking queued call, so the reporting thread
    // waits until the user closes it.
    if (QThread::currentThread() == qApp->thread())
        goster();
    else
        QMetaObject::invokeMethod(qApp, goster, Qt::BlockingQueuedConnection);
}

// The start-up task runs on the pool and may outlive the window (a test's,
// or one closed while the task still runs), so it takes what it needs of the
// window when it is made, on the UI thread: a connection of its own to clone
// from and a copy of the session.
class AcilisBaglantisiSunucu : public AcilisBaglantisi {
public:
    AcilisBaglantisiSunucu(std::shared_ptr<const TSonucBilgisi> oturum, std::unique_ptr<Connection> c)
        : m_oturum(std::move(oturum)), m_c(std::move(c)), m_client(*m_c)
    {
    }
    ~AcilisBaglantisiSunucu() override { m_c->Close(); }
    QString KayanYaziGetir() override { return m_client.KayanYaziGetir(); }
    std::unique_ptr<QIODevice> BannerResimVer(qint64 &boyut) override
    {
        QIODevice *s = m_client.BannerResimVer(boyut);
        auto b = std::make_unique<QBuffer>();
        // The whole image is read into memory and served from a read-only buffer, on which
        // bannerOku then checks the announced size.
        b->setData(s->readAll());
        b->open(QIODevice::ReadOnly);
        return b;
    }
    int AcilisReklamAdet() override { return m_client.AcilisReklamAdet(); }
    int KurlariAl(double &usd, double &eur) override { return m_client.KurlariAl(usd, eur); }
    std::vector<std::vector<QVariant>> BalonGetir() override
    {
        // Each call sends a fresh copy of the session that was captured when the server object was
        // made.
        DataSet *r = m_client.BalonGetir(std::make_unique<TSonucBilgisi>(*m_oturum));
        std::vector<std::vector<QVariant>> rows;
        // Rows become vectors of field values in field order; for example, 2 records of 5 fields
        // give 2 rows of 5 values.
        for (int i = 0; i < r->recordCount(); ++i) {
            std::vector<QVariant> row;
            for (int c = 0; c < r->fieldCount(); ++c)
                row.push_back(r->field(c)->value(i));
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    std::shared_ptr<const TSonucBilgisi> m_oturum;
    std::unique_ptr<Connection> m_c;
    TServerMethods1Client m_client;
};

class AcilisSunucusuBag : public AcilisSunucusu {
public:
    // Both copies are taken here, when the hook is called on the UI thread, so later calls from
    // the pool do not touch the window.
    explicit AcilisSunucusuBag(const TForm1 &f) : m_ornek(f.bagc.CloneConnection()), m_oturum(f.oturumKopyasi()) {}
    std::unique_ptr<AcilisBaglantisi> baglan() override
    {
        auto c = m_ornek->CloneConnection();
        // A failed BaglantiKur gives a null connection, which makes the task skip that step.
        if (!BaglantiKur(*c, 1))
            return nullptr;
        return std::make_unique<AcilisBaglantisiSunucu>(m_oturum, std::move(c));
    }

private:
    std::unique_ptr<Connection> m_ornek;
    std::shared_ptr<const TSonucBilgisi> m_oturum;
};

}  // namespace

void sunucuBaglariniKur(Form1Kancalari &k)
{
    setConnectionErrorReporter(uiThreadindeGoster);
    k.girisDialogu = [](TForm1 &f) {
        login::GirisAyarlari a;
        a.girisKontrol = login::sunucuGirisCagrisi(f.bagc, f.sbilgi);
        // The customer selection during login goes to the window's own hook, with the dialog's
        // parent passed on.
        a.cariSecimi = [&f](QWidget *sahip) { return f.kancalar.girisCariSecimi(f, sahip); };
        a.istekSunucusu = std::make_shared<login::SunucuIstekleri>(f.bagc);
        return login::GirisYap(a);
    };
    k.acilisSunucusu = [](TForm1 &f) { return std::make_shared<AcilisSunucusuBag>(f); };
    k.sifreDegistirme = [](TForm1 &f) {
        std::unique_ptr<login::Tkullanicikayit> istek(login::Tkullanicikayit::Ac(
            &f, std::make_shared<login::SunucuIstekleri>(f.bagc), f.sbilgi.ADI(), f.sbilgi.CariAdi()));
        // The request form runs modally, and it is deleted when this hook returns.
        istek->exec();
    };
}

}  // namespace varo::mainwindow
