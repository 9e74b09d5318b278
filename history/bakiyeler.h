#pragma once
// The order balances window as other features open it.

class TSonucBilgisi;

namespace varo::shell {
class AnaPencere;
}

namespace varo::gecmis {

// Who opens the balances: the menus and the stock list's popup, the
// customer selection of a sales representative, or the "Bakiyeler" tab
// (which embeds the window instead of opening it). The opener decides which
// columns the user's type reveals.
enum class BakiyeAcan { StokListesi, CariSecimi, Sekme };

// Opens the order balances window modally for a copy of `oturum`; from the
// customer selection it opens maximized.
void siparisBakiyeleriniAc(shell::AnaPencere &pencere, const TSonucBilgisi &oturum, BakiyeAcan acan);

}  // namespace varo::gecmis
