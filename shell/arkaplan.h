#pragma once
// Background work: a body on a worker thread of one shared pool and a
// completion on the UI thread, delivered through the event loop.
//
//   auto durum = std::make_shared<Durum>();   // shared by body and completion
//   Async([durum] { ... worker ... }).Await([durum] { ... UI ... }, this);
//
// An exception escaping the body is kept; the completion still runs, then the
// error goes to the general error box with its own text.

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class QThreadPool;

namespace varo::shell {

// The one pool every background body runs on.
QThreadPool *ortakHavuz();

class Gorev {
public:
    explicit Gorev(std::function<void()> govde) : m_govde(std::move(govde)) {}
    // Starts the body. The completion runs on the thread of `baglam` (the
    // application object when null) and is skipped when `baglam` is gone.
    void Await(std::function<void()> tamamlama, QObject *baglam = nullptr);

private:
    std::function<void()> m_govde;
};

inline Gorev Async(std::function<void()> govde) { return Gorev(std::move(govde)); }

// The common load: `govde` fills a value on the pool, and `bitti` gets it on
// the thread of `baglam` with what the body threw (null when nothing; a
// missing body counts as a failure). `bitti` owns the failure: nothing goes
// to the general error box.
template <class T>
void Yukle(std::function<void(T &)> govde, std::function<void(T &, std::exception_ptr hata)> bitti,
           QObject *baglam)
{
    struct Durum {
        T deger;
        std::exception_ptr hata;
    };
    auto d = std::make_shared<Durum>();
    Async([d, govde = std::move(govde)] {
        try {
            if (!govde)
                throw std::runtime_error("no loader");
            govde(d->deger);
        } catch (...) {
            d->hata = std::current_exception();
        }
    }).Await([d, bitti = std::move(bitti)] { bitti(d->deger, d->hata); }, baglam);
}

// Asks `hazirla` here, on the UI thread, for the body a task is to run on the
// pool, so the body takes what it needs of the window now and never waits for
// the UI thread later. What `hazirla` throws, and a missing `hazirla` or body
// (`yoksa`), comes out of the returned body instead, so the task's completion
// handles it as any failure of the call.
template <class H, class... A>
auto GovdeHazirla(const H &hazirla, const char *yoksa, A &&...a) -> decltype(hazirla(std::forward<A>(a)...))
{
    using Govde = decltype(hazirla(std::forward<A>(a)...));
    using Sonuc = typename Govde::result_type;
    std::exception_ptr hata;
    try {
        if (!hazirla)
            throw std::runtime_error(yoksa);
        Govde g = hazirla(std::forward<A>(a)...);
        if (!g)
            throw std::runtime_error(yoksa);
        return g;
    } catch (...) {
        hata = std::current_exception();
    }
    return [hata](auto &&...) -> Sonuc { std::rethrow_exception(hata); };
}

// Called on the UI thread before the window the bodies work on goes away:
// waits up to `enCokMs` for every running body to end, running meanwhile what
// they need of the UI thread, and drops their completions (the window they
// would fill is closing). Completions of later tasks run again afterwards.
// False when a body is still running at the deadline.
bool ArkaplanBitsin(int enCokMs);

// Runs `is` on the UI thread and waits for it; runs it directly when already
// there. An exception thrown by `is` comes back to the caller.
void ArayuzdeCalistir(const std::function<void()> &is);
// Queues `is` for the UI thread and returns at once.
void ArayuzeGonder(std::function<void()> is);

// The application's general error box: shows the error's own text.
// Replaceable so tests can record what would have been shown.
using HataGosterici = std::function<void(const QString &metin)>;
void setGenelHataGosterici(HataGosterici g);
void GenelHataGoster(std::exception_ptr hata);
QString hataMetni(std::exception_ptr hata);

} // namespace varo::shell
