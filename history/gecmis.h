#pragma once
// Connects the order history (order states, account statement, balances)
// to the main window and to the order server.

namespace varo::shell {
class AnaPencere;
}

namespace varo::gecmis {

void kur(shell::AnaPencere &pencere);

}  // namespace varo::gecmis
