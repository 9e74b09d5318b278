#pragma once
// Connects the catalogue to the main window and to the order server.

namespace varo::shell {
class AnaPencere;
}

namespace varo::katalog {

struct KatalogSunucusu;

// The catalogue's calls to the order server for the window `f`.
KatalogSunucusu katalogSunucusu(shell::AnaPencere &f);

// Fills the stock, showcase, announcement and price-list tabs, the legend
// and the ticker; answers the window's stock search and ticker hooks; leads
// the stock popup into the order history.
void kur(shell::AnaPencere &pencere);

}  // namespace varo::katalog
