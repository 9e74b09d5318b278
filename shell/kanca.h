#pragma once
// Named hooks: the places where one part of the program calls into another
// that is plugged in at start-up. Every hook registers itself by name, so the
// program can list the ones its wiring forgot before the user meets them.

#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <utility>

namespace varo::shell {

class KancaTabani {
public:
    const char *ad() const { return m_ad; }
    virtual bool kurulu() const = 0;

protected:
    explicit KancaTabani(const char *ad);
    KancaTabani(const KancaTabani &o);
    KancaTabani &operator=(const KancaTabani &) { return *this; } // the name and the registration stay
    virtual ~KancaTabani();

private:
    const char *m_ad;
};

// Names of the registered hooks that are not set.
QStringList kurulmamisKancalar();

// Run by the program once its wiring is done. An unset hook is a fault of the
// wiring: an assertion in debug builds, a logged error otherwise. Returns the
// names of the unset hooks (empty when all are set).
QStringList kancalariDenetle();

// What calling an unset hook does instead of nothing: logs the fault and
// tells the user plainly that the function is not available.
void kurulmamisKancaCagrildi(const char *ad);

template <class F>
class Kanca;

template <class R, class... A>
class Kanca<R(A...)> : public KancaTabani {
public:
    using Fonksiyon = std::function<R(A...)>;

    explicit Kanca(const char *ad) : KancaTabani(ad) {}
    Kanca(const Kanca &) = default;
    Kanca &operator=(const Kanca &o)
    {
        m_f = o.m_f;
        return *this;
    }
    Kanca &operator=(Fonksiyon f)
    {
        m_f = std::move(f);
        return *this;
    }
    template <class G, class = std::enable_if_t<std::is_constructible_v<Fonksiyon, G>
                                                 && !std::is_same_v<std::decay_t<G>, Kanca>>>
    Kanca &operator=(G &&g)
    {
        m_f = Fonksiyon(std::forward<G>(g));
        return *this;
    }

    bool kurulu() const override { return bool(m_f); }
    explicit operator bool() const { return kurulu(); }

    // An unset hook reports itself and returns a value-initialised result.
    R operator()(A... a) const
    {
        if (!m_f) {
            kurulmamisKancaCagrildi(ad());
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return m_f(std::forward<A>(a)...);
    }

    // For parts that take a plain function: the result still reports an unset hook.
    Fonksiyon fonksiyon() const
    {
        if (m_f)
            return m_f;
        const char *n = ad();
        return [n](A...) -> R {
            kurulmamisKancaCagrildi(n);
            if constexpr (!std::is_void_v<R>)
                return R{};
        };
    }
    operator Fonksiyon() const { return fonksiyon(); }

private:
    Fonksiyon m_f;
};

} // namespace varo::shell
