#pragma once
// What other features may ask of the catalogue: search a text in the stock
// tab as the "Ara" button does.

#include <QString>

namespace varo::shell {
class AnaPencere;
}

namespace varo::katalog {

void stokAra(shell::AnaPencere &pencere, const QString &metin);

}  // namespace varo::katalog
