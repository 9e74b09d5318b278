#pragma once
// Connects the basket tab to the main window and to the order server.

namespace varo::shell {
class AnaPencere;
}

namespace varo::sepet {

void kur(shell::AnaPencere &pencere);

}  // namespace varo::sepet
