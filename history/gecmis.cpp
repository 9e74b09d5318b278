#include "history/gecmis.h"

#include "history/bakiyeler.h"
#include "history/siparisler.h"
#include "shell/anapencere.h"

namespace varo::gecmis {

// Not built yet: the tabs say so, and the windows other features open
// answer with the same message instead of doing nothing.
void kur(shell::AnaPencere &p)
{
    shell::henuzHazirDegilEtiketi(p.sonceki);
    shell::henuzHazirDegilEtiketi(p.sccariekstre);
    shell::henuzHazirDegilEtiketi(p.sTabbakiyeler);
}

void siparisBakiyeleriniAc(shell::AnaPencere &, const TSonucBilgisi &, BakiyeAcan) { shell::henuzHazirDegil(); }

void tumSiparisleriAc(shell::AnaPencere &, int) { shell::henuzHazirDegil(); }

}  // namespace varo::gecmis
