#pragma once
// The orders of one item, as the stock list's popup opens them.

namespace varo::shell {
class AnaPencere;
}

namespace varo::gecmis {

// "Siparişleri Göster": every order that holds the item `stokno`, modally.
void tumSiparisleriAc(shell::AnaPencere &pencere, int stokno);

}  // namespace varo::gecmis
