#pragma once
// The program's wiring: everything the main window and its features need
// from each other and from the order server, put in place in one call.

namespace varo::mainwindow {

class TForm1;

// Sets the login, start-up and password hooks, runs every feature's wiring
// function on `f`, then checks that no hook is left unset. Run after the
// window is built and before FormCreate.
void programiKablola(TForm1 &f);

}  // namespace varo::mainwindow
