// Transfer objects and their lists read from any JSON text: a value of the
// wrong kind is refused with MarshalError, nothing else may happen.
#include "protocol/transferobjects.h"

#include <QJsonDocument>

#include <cstdint>

namespace {

template <class T>
void readOne(const QJsonObject &o)
{
    try {
        if (auto t = T::fromJson(o)) {
            // What was read writes back and reads again to the same object.
            auto again = T::fromJson(t->toJson());
            if (!again || !(*again == *t))
                __builtin_trap();
        }
    } catch (const varo::MarshalError &) {
    }
}

template <class T>
void readList(const QJsonObject &o)
{
    try {
        listFromJson<T>(o);
    } catch (const varo::MarshalError &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    const QJsonObject o = doc.object();
    readOne<TSonucBilgisi>(o);
    readOne<TSiparisDipAyrinti>(o);
    readOne<TTusSonuclari>(o);
    readOne<TMobilStok>(o);
    readOne<TMobilSepet>(o);
    readOne<TMobilCariBilgisi>(o);
    readOne<TAcilisEkran>(o);
    readList<TMobilStok>(o);
    readList<TMobilSepet>(o);
    readList<TAcilisEkran>(o);
    return 0;
}
