#include "shell/arkaplan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <stdexcept>

namespace varo::shell {

namespace {
QMutex g_lock;
HataGosterici g_gosterici;
// Set only on the UI thread, and read there, while ArkaplanBitsin drains.
bool g_kapaniyor = false;
} // namespace

QThreadPool *ortakHavuz()
{
    // Several bodies may run at once (start-up and a tab load); a small pool
    // keeps idle threads around for a minute.
    static QThreadPool *havuz = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
        p->setExpiryTimeout(60000);
        return p;
    }();
    return havuz;
}

void Gorev::Await(std::function<void()> tamamlama, QObject *baglam)
{
    QCoreApplication *app = QCoreApplication::instance();
    QPointer<QObject> hedef = baglam ? baglam : static_cast<QObject *>(app);
    // A context on the UI thread (the usual window or dialog) is looked at
    // there, when the completion is due: the completion is posted to the
    // application object, which outlives every task. Posting to the context
    // itself from the worker would race the UI thread freeing it.
    const bool arayuzde = !baglam || (app && baglam->thread() == app->thread());
    auto govde = std::move(m_govde);
    ortakHavuz()->start([govde = std::move(govde), tamamlama = std::move(tamamlama), hedef, arayuzde]() mutable {
        std::exception_ptr hata;
        try {
            if (govde)
                govde();
        } catch (...) {
            hata = std::current_exception();
        }
        // Release what the body captured here, so the closure state is freed
        // by whichever side lets go last.
        govde = nullptr;
        QObject *alici = arayuzde ? static_cast<QObject *>(QCoreApplication::instance()) : hedef.data();
        if (!alici)
            return;
        QMetaObject::invokeMethod(
            alici,
            [tamamlama = std::move(tamamlama), hata, hedef]() mutable {
                if (!hedef || g_kapaniyor)
                    return;
                if (tamamlama)
                    tamamlama();
                tamamlama = nullptr;
                if (hata)
                    GenelHataGoster(hata);
            },
            Qt::QueuedConnection);
    });
}

bool ArkaplanBitsin(int enCokMs)
{
    g_kapaniyor = true;
    QElapsedTimer t;
    t.start();
    bool bitti = false;
    for (;;) {
        // A body may be waiting on ArayuzdeCalistir: the UI thread keeps serving it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (ortakHavuz()->activeThreadCount() == 0) {
            bitti = true;
            break;
        }
        if (t.elapsed() >= enCokMs)
            break;
        QThread::msleep(1);
    }
    // The last bodies posted their completions before they ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    g_kapaniyor = false;
    return bitti;
}

void ArayuzdeCalistir(const std::function<void()> &is)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        is();
        return;
    }
    std::exception_ptr hata;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                is();
            } catch (...) {
                hata = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (hata)
        std::rethrow_exception(hata);
}

void ArayuzeGonder(std::function<void()> is)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [is = std::move(is)] {
            try {
                is();
            } catch (...) {
                GenelHataGoster(std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

void setGenelHataGosterici(HataGosterici g)
{
    QMutexLocker l(&g_lock);
    g_gosterici = std::move(g);
}

QString hataMetni(std::exception_ptr hata)
{
    try {
        std::rethrow_exception(hata);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &s) {
        return s;
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

void GenelHataGoster(std::exception_ptr hata)
{
    if (!hata)
        return;
    const QString metin = hataMetni(hata);
    HataGosterici g;
    {
        QMutexLocker l(&g_lock);
        g = g_gosterici;
    }
    if (g) {
        g(metin);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), metin);
}

} // namespace varo::shell
