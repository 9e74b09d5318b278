#pragma once
// The order server behind the mail form, the card page and the adverts: each
// call on an opened copy of the main connection with a method client of its own.

#include "web/acilisreklam.h"
#include "web/mailform.h"

#include <QString>
#include <functional>
#include <memory>

namespace varo {
class Connection;
}

namespace varo::web {

// A copy of the main connection, opened with the given report flag; throws
// (or returns null) when it cannot be opened.
using AcikBaglanti = std::function<std::unique_ptr<Connection>(int rapor)>;

MailSunucusu mailSunucusu(AcikBaglanti baglanti, std::function<QString()> bilgisayarId);
ReklamSunucusu reklamSunucusu(AcikBaglanti baglanti);
// The balance text of an account, silently empty when the server cannot be
// reached or the call fails.
std::function<QString(int carino)> cariDurumCagrisi(AcikBaglanti baglanti);

} // namespace varo::web
