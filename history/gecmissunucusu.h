#pragma once
// The server calls behind the history windows. The list loads of the tabs run
// on a worker thread and open their own copy of the main connection; the
// dialogs call on the user-interface thread over the connection they are
// given. Every call throws when the connection or the call fails, except the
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
    // Worker thread, own connection copy, no report of a failed open.
    std::function<void(int carino, DataSet &hedef)> oncekiSiparisler2;
    std::function<void(int carino, DataSet &hedef)> cariEkstreVer;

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

// An open copy of the main connection, for a call on a worker thread; throws
// ConnectionError when it cannot be opened.
using AcikBaglantiKopyasi = std::function<std::unique_ptr<Connection>()>;

// The calls made through the order server's method client; the worker calls
// take a copy from `kopya` for each call.
GecmisSunucusu sunucuCagrilari(AcikBaglantiKopyasi kopya);

}  // namespace varo::gecmis
