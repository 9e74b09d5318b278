/*
 * Keeps one process-wide list of every live hook object, guarded by one mutex, so the hooks that
 * were never set can be named. Each constructor adds its object and the destructor takes it out
 * again. kancalariDenetle logs and asserts on the unset names, and kurulmamisKancaCagrildi reports
 * a call to an unset hook, showing the message on the application's thread.
 */
#include "shell/kanca.h"

#include "shell/mesajkutusu.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <vector>
#include <algorithm>

namespace varo::shell {

namespace {

// Function-local statics are built on first use, so a hook constructed during static
// initialisation still finds the lock and the list ready.
QMutex &kilit()
{
    static QMutex m;
    return m;
}

std::vector<const KancaTabani *> &kayit()
{
    static std::vector<const KancaTabani *> k;
    return k;
}

} // namespace

KancaTabani::KancaTabani(const char *ad) : m_ad(ad)
{
    QMutexLocker l(&kilit());
    kayit().push_back(this);
}

// A copy registers as its own entry under the same name.
KancaTabani::KancaTabani(const KancaTabani &o) : KancaTabani(o.m_ad) {}

KancaTabani::~KancaTabani()
{
    QMutexLocker l(&kilit());
    auto &k = kayit();
    // Erase-remove drops every entry pointing at this object.
    k.erase(std::remove(k.begin(), k.end(), this), k.end());
}

QStringList kurulmamisKancalar()
{
    QMutexLocker l(&kilit());
    QStringList adlar;
    for (const KancaTabani *k : kayit())
        if (!k->kurulu())
            adlar << QString::fromLatin1(k->ad());
    // Copies share a name, so each unset name is listed once.
    adlar.removeDuplicates();
    return adlar;
}

QStringList kancalariDenetle()
{
    const QStringList eksik = kurulmamisKancalar();
    if (!eksik.isEmpty()) {
        qCritical("Hooks left unset by the program's wiring: %s", qPrintable(eksik.join(QStringLiteral(", "))));
        Q_ASSERT_X(eksik.isEmpty(), "kancalariDenetle", "a hook is left unset by the program's wiring");
    }
    return eksik;
}

void kurulmamisKancaCagrildi(const char *ad)
{
    qCritical("Hook called but not set: %s", ad);
    const QString metin = QStringLiteral("Bu işlem kullanılamıyor (%1).").arg(QString::fromLatin1(ad));
    const auto goster = [metin] { Bildir(metin, mtError); };
    // With no application object, or already on its thread, the box is shown at once; from any
    // other thread it is queued to the application's thread, and this call returns before it
    // appears.
    if (!qApp || QThread::currentThread() == qApp->thread())
        goster();
    else
        QMetaObject::invokeMethod(qApp, goster, Qt::QueuedConnection);
}

} // namespace varo::shell
