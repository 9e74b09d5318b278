#include "web/webbaglari.h"

#include "shell/anapencere.h"

namespace varo::web {

// Not built yet: "Mail Gönder", the web site item and the opening
// advertisements show the message; the "Sanal Pos" tab says so.
void kur(shell::AnaPencere &p)
{
    p.kancalar.mailGonder = [](shell::AnaPencere &) { shell::henuzHazirDegil(); };
    p.kancalar.webSitesiAc = [](shell::AnaPencere &) { shell::henuzHazirDegil(); };
    p.kancalar.acilisReklami = [](shell::AnaPencere &) -> std::optional<QString> {
        shell::henuzHazirDegil();
        return std::nullopt;
    };
    shell::henuzHazirDegilEtiketi(p.sanalcart);
}

}  // namespace varo::web
