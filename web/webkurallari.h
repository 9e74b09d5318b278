#pragma once
// Rules of the mail form, the card payment page and the opening adverts that
// need no window: the memo as one comma-separated text, the page address,
// where the page is shown, the advert position text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace varo::web {

// --- Mail ------------------------------------------------------------------------

// Lines of a memo as the memo shows them: a final line break opens no line.
QStringList memoSatirlari(const QString &metin);

// Lines joined by commas; a line holding a blank, a comma or a double quote
// is enclosed in double quotes with its inner quotes doubled.
QString virgulluMetin(const QStringList &satirlar);

enum class MailEksigi { Yok, Baslik, Konu };
// The first empty field of the form (blanks only count as empty).
MailEksigi mailDenetle(const QString &baslik, const QString &konu);

inline const QString kBaslikGiriniz = QStringLiteral("Lütfen Başlık Giriniz !");
inline const QString kKonuGiriniz = QStringLiteral("Lütfen Konu Giriniz !");
inline const QString kMailHatasi = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");
inline const QString kMailGonderildi = QStringLiteral("Mail Gönderildi !");

// --- Web site -----------------------------------------------------------------------

// The company web site's root page: the build's site, or VARO_WEB_SITE when
// set, with the path "/".
QUrl sirketSitesi();

// --- Card payment page -------------------------------------------------------------

inline const QString kKartKullaniciAjani = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/68.0.3440.106 Safari/537.36");
inline const QString kBaglantiHatasi = QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !");
inline const QString kGuvenliDegil =
    QStringLiteral("Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz");
inline const QString kSube = QStringLiteral("DILVA");

// Scheme, host and (when not the scheme's own) port of the dealer portal,
// e.g. "https://orders.example.com". The build sets the scheme and port
// (https, none); VARO_PORTAL_SCHEME and VARO_PORTAL_WEB_PORT override them at
// run time, so a demo server can serve the page over plain HTTP.
QString portalKoku(const QString &host);

// The card page with the account's four values. Each value is percent-encoded:
// a company name holding "&" or "#" would otherwise cut the query short.
QString kartSayfasiAdresi(const QString &kok, int carino, const QString &firmasi, const QString &bakiye);

enum class KartGosterimi { Gomulu, Chrome, Guvensiz };
// The embedded engine from major version 110 on; below it Chrome when one was
// found; otherwise the page cannot be shown safely.
KartGosterimi kartGosterimiSec(int tarayiciSurumu, const QString &chromeYolu);

// --- Opening adverts -----------------------------------------------------------------

// "2 / 5"
QString konumMetni(int sirasi, int adet);

} // namespace varo::web
