#pragma once
// Connects the sales representative's customer selection to the main window
// and to the order server.

namespace varo::shell {
class AnaPencere;
}

namespace varo::temsilci {

void kur(shell::AnaPencere &pencere);

}  // namespace varo::temsilci
