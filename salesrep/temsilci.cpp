#include "salesrep/temsilci.h"

#include "shell/anapencere.h"

namespace varo::temsilci {

// Not built yet. "Başka Cari Seç" shows the message and leaves the session's
// customer as it is. At login a representative (type 1 or 2) sees the same
// message and then goes on to the main window with the customer the login
// answered, as before the selection existed: the stub reports "chosen".
void kur(shell::AnaPencere &p)
{
    p.kancalar.cariSecimi = [](shell::AnaPencere &) { shell::henuzHazirDegil(); };
    p.kancalar.girisCariSecimi = [](shell::AnaPencere &, QWidget *) {
        shell::henuzHazirDegil();
        return true;
    };
}

}  // namespace varo::temsilci
