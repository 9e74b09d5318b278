#pragma once
// The server calls behind the history windows. The list loads of the tabs run
// on a worker thread over a copy of the main connection taken when the load
// was made; the dialogs call on the user-interface thread over the connection
// they are given. Each call opens the connection it is given and closes it. Every call throws when the connection or the call fails, except the
// detail loads marked "false", which report a connection that cannot be
// opened themselves and leave their target as it was.

#include "protocol/transferobjects.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace varo {
class Connection;
class DataSet;
}  // namespace varo

namespace varo::gecmis {

// What a balance change sends besides the session copy.
struct BakiyeArgumanlari {
    int stokno = 0;
    int sepetsirano = 0;
    int siparissirano = 0;
    double Adet = 0;
    double Bakiye = 0;
    QString barkod;
    double fiyat = 0;  // re-price only
    double ind = 0;    // re-price only
};

struct GecmisSunucusu {
    // Worker thread, over its own connection copy; a failed open is raised
    // as ConnectionError, not reported.
    std::function<void(Connection &, int carino, DataSet &hedef)> oncekiSiparisler2;
    std::function<void(Connection &, int carino, DataSet &hedef)> cariEkstreVer;

    // User-interface thread over the given connection; false when it could
    // not be opened (already reported).
    std::function<bool(Connection &, int carino, int idnosu, DataSet &hedef)> siparisAyrintisi;
    // The footer of one order; nothing when the server has no record of it.
    std::function<bool(Connection &, int carino, int siranosu, std::optional<TSiparisDipAyrinti> &hedef)>
        siparisAytintisiDip;
    std::function<bool(Connection &, int carino, int idnosu, DataSet &hedef)> faturaGetir;
    std::function<bool(Connection &, int idnosu, DataSet &hedef)> faturaAltGetir;
    std::function<bool(Connection &, int idnosu, DataSet &hedef)> tahsilat;

    // The balance windows: errors are raised, a connection that cannot be
    // opened included.
    std::function<void(Connection &, int carino, DataSet &hedef)> bakiyelerVer;
    std::function<int(Connection &, const TSonucBilgisi &k, const BakiyeArgumanlari &)> bakiyeDuzenle;
    using BakiyeDegisikligi = std::function<int(Connection &, const TSonucBilgisi &k, const BakiyeArgumanlari &)>;
    BakiyeDegisikligi bakiyeDegistir;
    BakiyeDegisikligi bakiyeFiyatDegistir;
    std::function<void(Connection &, int carino, int stokno, DataSet &hedef)> tumSiparislerVer;
};

// The calls made through the order server's method client.
GecmisSunucusu sunucuCagrilari();

}  // namespace varo::gecmis
