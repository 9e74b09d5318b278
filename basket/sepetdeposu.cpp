#include "basket/sepetdeposu.h"

#include "shell/arkaplan.h"
#include "shell/ortak.h"
#include "protocol/dataset.h"

#include <memory>

namespace varo::sepet {

SepetDeposu::SepetDeposu(QObject *parent) : QObject(parent)
{
    sepet = new DataSet(this);
    sepet->setObjectName(QStringLiteral("sepet"));
}

bool SepetDeposu::SepetiYenile()
{
    if (!sepetVer)
        return false;
    ++m_nesil;
    DataSet yeni;
    try {
        sepetVer(yeni);
    } catch (...) {
        return false;
    }
    return uygula(yeni);
}

void SepetDeposu::SepetiYenileArkaplanda(std::function<void(bool)> bitti)
{
    if (!sepetVerHazirla) {
        const bool tamam = SepetiYenile();
        if (bitti)
            bitti(tamam);
        return;
    }
    const quint64 nesil = ++m_nesil;
    shell::Yukle<DataSet>(
        sepetVerHazirla(),
        [this, nesil, bitti = std::move(bitti)](DataSet &yeni, std::exception_ptr hata) {
            // As the reload at once: on failure the table keeps what it held.
            const bool tamam = nesil == m_nesil && !hata && uygula(yeni);
            if (bitti)
                bitti(tamam);
        },
        this);
}

bool SepetDeposu::uygula(DataSet &yeni)
{
    // A loader that could not reach the server hands back nothing at all;
    // that must not pass for an empty basket.
    if (!yeni.isActive())
        return false;
    shell::ParaFormatiUygula(&yeni);
    sepet->copyFrom(yeni);
    emit yenilendi(sepet->recordCount());
    return true;
}

void SepetDeposu::bosalt()
{
    ++m_nesil;
    sepet->emptyDataSet();
    sepet->close();
    emit yenilendi(0);
}

int SepetDeposu::satirSayisi() const { return sepet->isActive() ? sepet->recordCount() : 0; }

}  // namespace varo::sepet
