#pragma once
// The order balances window as other features open it.

class TSonucBilgisi;

namespace varo::shell {
class AnaPencere;
}

namespace varo::gecmis {

// Who opens the balances: the menu or the stock list's popup, or the
// customer selection of a sales representative.
enum class BakiyeAcan { StokListesi, CariSecimi };

// Opens the order balances window modally for a copy of `oturum`.
void siparisBakiyeleriniAc(shell::AnaPencere &pencere, const TSonucBilgisi &oturum, BakiyeAcan acan);

}  // namespace varo::gecmis
