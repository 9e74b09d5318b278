#pragma once
// Binds the login, the start-up task and the password request to the order
// server through the window's connection (or a copy of it) and a method
// client made for that one call, with a copy of the window's session.

#include "app/mainwindow/form1.h"

namespace varo::mainwindow {

// Installs those hooks and the report of connection failures through the
// message box.
void sunucuBaglariniKur(Form1Kancalari &kancalar);

}  // namespace varo::mainwindow
