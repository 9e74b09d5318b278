#pragma once
// Connects mail, the web site, the opening advertisements and the virtual
// POS to the main window and to the order server.

namespace varo::shell {
class AnaPencere;
}

namespace varo::web {

void kur(shell::AnaPencere &pencere);

}  // namespace varo::web
