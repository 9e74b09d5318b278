/*
 * Turns the result of the login call into one LoginOutcome, calling the optional hooks along the
 * way, and reads and writes the remembered login through the shell's settings functions.
 * evaluateLogin checks in a fixed order: the call itself, the version, whether this computer is
 * registered, the name and password, the active flag and, for customer types 1 and 2, a customer
 * selection. Each hook is tested before it is called. LoginSettings holds only the path and goes
 * to the file on each read or write.
 */
#include "app/login/loginflow.h"

#include "shell/ayarlar.h"

#include <QDir>
#include <QtGlobal>
#include <QFileInfo>

namespace varo::login {

LoginOutcome evaluateLogin(bool callSucceeded, const LoginAnswer &answer,
                           const QString &adi, const QString &sifre, const LoginHooks &h)
{
    // A failed call ends here with an error message, and the answer is not looked at at all.
    if (!callSucceeded) {
        if (h.failure)
            h.failure(kBaglantiKurulamadi, MessageKind::Hata);
        return LoginOutcome::ConnectionFailed;
    }
    // The update comes before anything else about the account, even for an
    // unknown computer; normally it ends the process itself.
    if (answer.Version != kProgramVersion && h.guncellemeAc)
        h.guncellemeAc(answer.Version);
    if (!answer.Varmi) {
        if (h.yeniKullaniciIstegi)
            h.yeniKullaniciIstegi();
        if (h.terminate)
            h.terminate();
        return LoginOutcome::Unregistered;
    }
    // Settings are saved as soon as name and password match, before the active check, so an
    // inactive account still has its login stored.
    if (adi == answer.ADI && sifre == answer.SIFRE) {
        if (h.ayarKaydet)
            h.ayarKaydet();
        if (answer.AKTIF == 1) {
            if (answer.MusteriTipi == 1 || answer.MusteriTipi == 2) {
                // Without a selection nobody chose a customer: a wiring fault, not a yes.
                if (!h.cariSecimiYap)
                    qCritical("Login: no customer selection for a representative");
                // For example, MusteriTipi 2 with the selection cancelled (or no selection hook at
                // all) calls terminate and returns SelectionCancelled, without accept.
                const bool chosen = h.cariSecimiYap && h.cariSecimiYap();
                if (!chosen) {
                    if (h.terminate)
                        h.terminate();
                    return LoginOutcome::SelectionCancelled;
                }
            }
            if (h.accept)
                h.accept();
            return LoginOutcome::Accepted;
        }
        if (h.failure)
            h.failure(kHataliGiris, MessageKind::Uyari);
        return LoginOutcome::Inactive;
    }
    if (h.failure)
        h.failure(kHataliGiris, MessageKind::Uyari);
    return LoginOutcome::WrongCredentials;
}

LoginSettings::LoginSettings(QString iniPath) : m_path(std::move(iniPath)) {}

QString LoginSettings::defaultIniPath() { return shell::AyarDosyasi(); }

bool LoginSettings::exists() const { return QFileInfo::exists(m_path); }

RememberedLogin LoginSettings::read() const
{
    const shell::KullaniciAyari a = shell::AyarOku(m_path);
    return {a.isim, a.sifre, a.hatirla};
}

bool LoginSettings::write(const RememberedLogin &value, QString *error) const
{
    // The folder that will hold the file is created first, so a first save into a missing settings
    // folder can succeed.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return shell::AyarKaydet({value.isim, value.sifre, value.hatirla}, m_path, error);
}

} // namespace varo::login
