#pragma once
// What the basket tab may ask of the catalogue: the basket lines it keeps as
// items are added, the line change dialog both use, and the way back to the
// search box.

namespace varo::shell {
class AnaPencere;
}
namespace varo::sepet {
class SepetDeposu;
}

namespace varo::katalog {

// The window's basket; null while the catalogue is not wired.
sepet::SepetDeposu *sepetDeposu(shell::AnaPencere &pencere);
// Opens the change dialog on the basket's current line.
void sepetSatiriDegistir(shell::AnaPencere &pencere, int sirano);
// Selects the search text and focuses the box, when it takes input.
void aramayaDon(shell::AnaPencere &pencere);

}  // namespace varo::katalog
