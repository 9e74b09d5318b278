#include "basket/sepet.h"

#include "shell/anapencere.h"

namespace varo::sepet {

// Not built yet: the "Sepet" tab says so. Its badge is kept by the catalogue.
void kur(shell::AnaPencere &p) { shell::henuzHazirDegilEtiketi(p.ssepet); }

}  // namespace varo::sepet
