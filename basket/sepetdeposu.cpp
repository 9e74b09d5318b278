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
    struct Durum {
        DataSet yeni;
        bool hata = false;
    };
    auto durum = std::make_shared<Durum>();
    const quint64 nesil = ++m_nesil;
    std::function<void(DataSet &)> govde = sepetVerHazirla();
    shell::Async([durum, govde = std::move(govde)] {
        try {
            if (govde)
                govde(durum->yeni);
        } catch (...) {
            // As the reload at once: the table keeps what it held.
            durum->hata = true;
        }
    }).Await(
        [this, durum, nesil, bitti = std::move(bitti)] {
            const bool tamam = nesil == m_nesil && !durum->hata && uygula(durum->yeni);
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
