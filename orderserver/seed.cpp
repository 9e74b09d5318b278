/*
 * Fills the order server's database with reproducible demo data, and empties it again.
 * clearDatabase deletes every row of a fixed list of tables in one transaction. seedDatabase
 * writes, in one transaction and sized by SeedOptions, the representatives, customers, users,
 * catalogue, genuine price list, delivery tables, orders, account movements, open baskets,
 * announcements and settings. Every random choice comes from one Rng with a fixed seed, drawn in a
 * fixed order, so the same options give the same rows, and adding, removing or reordering a draw
 * changes everything drawn after it. Pictures come from their own Rng seeded by a number, so
 * itemPictureJpeg gives the same image for the same stock number and size.
 */
#include "orderserver/seed.h"

#include "orderserver/database.h"
#include "orderserver/stocktext.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlQuery>

#include <array>
#include <cmath>

namespace varo::orderserver {

namespace {

// A small fixed generator: the standard distributions differ between library
// versions, and the demo data must not.
class Rng {
public:
    explicit Rng(quint64 seed) : m_s(seed) {}
    quint32 next()
    {
        // A 64-bit linear congruential step; the state wraps modulo 2^64 by unsigned overflow.
        m_s = m_s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Only the top 31 bits are returned, since the low bits of such a generator repeat with
        // short periods; results lie in 0..2^31-1.
        return quint32(m_s >> 33);
    }
    // For n <= 0 this returns 0 without drawing, so the sequence does not advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    // next() / 2^31 lies in [0, 1), so the result is at least lo and below hi.
    double real(double lo, double hi) { return lo + (hi - lo) * (next() / 2147483648.0); }

private:
    quint64 m_s;
};

// Rounds to cents, e.g. 3.14159 becomes 3.14.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

struct Brand { const char *name; const char *prefix; };
// Stock items cycle through these brands first; each prefix starts the item's finish code and
// fills dpkod.
const Brand kBrands[] = {
    {"BOSCH", "BP"}, {"VALEO", "VL"}, {"MAHLE", "MH"}, {"FEBI", "FB"}, {"SACHS", "SC"}, {"LEMFÖRDER", "LM"},
    {"GATES", "GT"}, {"SKF", "SK"}, {"MANN FILTER", "MN"}, {"TRW", "TR"}, {"NGK", "NG"}, {"DELPHI", "DL"},
    {"CONTINENTAL", "CT"}, {"BREMBO", "BR"}, {"HELLA", "HL"}, {"DAYCO", "DY"},
};
const char *const kModels[] = {
    "FIAT DOBLO 1.3 MJET", "FIAT LINEA 1.4", "RENAULT CLIO IV 1.5 DCI", "RENAULT MEGANE III", "FORD FOCUS II 1.6 TDCI",
    "FORD TRANSIT 2.2 TDCI", "VW GOLF VI 1.6 TDI", "VW PASSAT B7", "OPEL ASTRA J 1.4", "OPEL CORSA D",
    "TOYOTA COROLLA 1.4 D4D", "HYUNDAI ACCENT ERA", "PEUGEOT 301 1.6 HDI", "CITROEN C-ELYSEE", "DACIA DUSTER 1.5 DCI",
    "HONDA CIVIC 1.6", "SKODA OCTAVIA 1.6 TDI", "MERCEDES SPRINTER 311",
};
struct Part { const char *name; const char *group; double price; };
// Each part's price is the base that list and genuine prices are scaled from, and its group
// becomes the item's main group.
const Part kParts[] = {
    {"ÖN FREN BALATASI", "FREN SİSTEMİ", 850}, {"ARKA FREN BALATASI", "FREN SİSTEMİ", 620}, {"ÖN FREN DİSKİ", "FREN SİSTEMİ", 1450},
    {"YAĞ FİLTRESİ", "FİLTRE", 180}, {"HAVA FİLTRESİ", "FİLTRE", 240}, {"POLEN FİLTRESİ", "FİLTRE", 210},
    {"YAKIT FİLTRESİ", "FİLTRE", 390}, {"TRİGER SETİ", "MOTOR", 2650}, {"DEVİRDAİM POMPASI", "MOTOR", 1780},
    {"V KAYIŞI", "MOTOR", 320}, {"ATEŞLEME BUJİSİ", "ELEKTRİK", 160}, {"ATEŞLEME BOBİNİ", "ELEKTRİK", 1120},
    {"ÖN AMORTİSÖR", "SÜSPANSİYON", 1980}, {"ARKA AMORTİSÖR", "SÜSPANSİYON", 1540}, {"ROTİL", "SÜSPANSİYON", 410},
    {"ROT BAŞI", "DİREKSİYON", 380}, {"SALINCAK", "SÜSPANSİYON", 1260}, {"DEBRİYAJ SETİ", "ŞANZIMAN", 4200},
    {"TEKER RULMANI", "SÜSPANSİYON", 760}, {"FAR AMPULÜ H7", "AYDINLATMA", 95}, {"STOP LAMBASI", "AYDINLATMA", 880},
    {"RADYATÖR", "SOĞUTMA", 3100}, {"TERMOSTAT", "SOĞUTMA", 290}, {"MARŞ MOTORU", "ELEKTRİK", 5200},
    {"ALTERNATÖR", "ELEKTRİK", 6400}, {"SİLECEK SÜPÜRGESİ", "AKSESUAR", 140}, {"EGZOZ SUSTURUCU", "EGZOZ", 1350},
};
// Pairs of city and district; customer i takes entry i % 10.
const char *const kCities[][2] = {
    {"İSTANBUL", "ÜMRANİYE"}, {"ANKARA", "OSTİM"}, {"İZMİR", "BORNOVA"}, {"BURSA", "NİLÜFER"}, {"KONYA", "SELÇUKLU"},
    {"ADANA", "SEYHAN"}, {"ANTALYA", "KEPEZ"}, {"KAYSERİ", "MELİKGAZİ"}, {"GAZİANTEP", "ŞAHİNBEY"}, {"SAMSUN", "İLKADIM"},
};
const char *const kFirmWords[] = {"OTO", "YEDEK PARÇA", "OTOMOTİV", "MOTOR", "GARAJ", "TİCARET"};
const char *const kNames[] = {"ÖZKAN", "YILDIZ", "DEMİR", "ŞAHİN", "ÇELİK", "AYDIN", "KAYA", "ARSLAN", "DOĞAN", "KOÇ"};

// ISO date text, the form every date column here is written in.
QString dateText(QDate d) { return d.toString(Qt::ISODate); }

QByteArray artwork(int number, int size, bool banner)
{
    // The picture depends only on number, so repeated calls give identical bytes.
    Rng r(quint64(number) * 7919ULL + 17);
    // A banner is half as tall as it is wide; for size 480 that is 480×240.
    QImage img(size, banner ? size / 2 : size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, QColor::fromHsv(r.below(360), 60, 250));
    g.setColorAt(1, QColor::fromHsv(r.below(360), 120, 200));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), size / 40.0));
    p.setBrush(QColor::fromHsv(r.below(360), 40, 180));
    // c is half the height; for the 480×240 banner c = 120, giving an outer circle of radius 80, a
    // hub of 30, and six small circles of radius 10 about 54.5 from the centre.
    const int c = img.height() / 2;
    p.drawEllipse(QPoint(img.width() / 2, c), c * 2 / 3, c * 2 / 3);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPoint(img.width() / 2, c), c / 4, c / 4);
    for (int i = 0; i < 6; ++i) {
        // Six circles 60 degrees apart, each turned by up to 0.5 radians so pictures differ.
        const double a = i * M_PI / 3 + r.real(0, 0.5);
        p.drawEllipse(QPointF(img.width() / 2 + std::cos(a) * c / 2.2, c + std::sin(a) * c / 2.2), c / 12.0, c / 12.0);
    }
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // Encoded as JPEG at quality 80 into the byte array through the buffer.
    img.save(&buf, "JPG", 80);
    return out;
}

}  // namespace

// Square pictures, seeded by the stock number alone.
QByteArray itemPictureJpeg(int stokno, int size) { return artwork(stokno, size, false); }

void clearDatabase(Database &database)
{
    QSqlDatabase db = database.connection();
    Transaction tx(db);
    // Line tables come before their headers (faturasatir before hareket, siparissatir before
    // siparis).
    for (const char *t : {"postakutusu", "faturasatir", "hareket", "siparissatir", "siparis", "sepet", "bilgisayar", "kullanici",
                          "cari", "satici", "stok", "varoliste", "kargofirma", "kargotipi", "teslim", "duyuru", "ayar", "dosya"})
        exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // Nothing is removed unless every delete has run and the commit is reached.
    tx.commit();
}

void seedDatabase(Database &database, const SeedOptions &o)
{
    QSqlDatabase db = database.connection();
    // A fixed seed, so the seeded data repeats from run to run.
    Rng r(20240501);
    Transaction tx(db);

    // Representatives.
    const char *const reps[][3] = {{"MEHMET ÖZTÜRK", "mehmet.ozturk@varo.example", "0532 111 22 33"},
                                   {"AYŞE KARACA", "ayse.karaca@varo.example", "0533 222 33 44"},
                                   {"HAKAN ERDEM", "hakan.erdem@varo.example", "0535 333 44 55"}};
    // Representatives get numbers 1..3, the range every saticino below is drawn from.
    for (int i = 0; i < 3; ++i)
        exec(db, "INSERT INTO satici (saticino, adi, mail, telefon) VALUES (?,?,?,?)",
             {i + 1, QString::fromUtf8(reps[i][0]), QString::fromUtf8(reps[i][1]), QString::fromUtf8(reps[i][2])});

    // Customers; the last one is priced from cost.
    const int ncari = std::max(o.customers, 2);
    // At least two customers, so the cost-priced last one is never customer 1.
    for (int i = 1; i <= ncari; ++i) {
        // Only the last customer gets the RAZ code, e.g. customer 7 of 7 becomes 120.RAZ.007.
        const bool raz = i == ncari;
        const auto &city = kCities[i % 10];
        // Names repeat after ten customers, so from 11 on the number is added; customer 12 becomes
        // DEMİR OTO 12 LTD. ŞTİ.
        const QString name = QString::fromUtf8(kNames[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(kFirmWords[i % 6])
            + (i > 10 ? QStringLiteral(" %1").arg(i) : QString()) + QStringLiteral(" LTD. ŞTİ.");
        // Discount runs 10..30 in steps of 5, term is 30, 45 or 60, and the representative is
        // 1..3.
        exec(db, "INSERT INTO cari (carino, carikod, cariadi, adres1, adres2, ilce, sehir, tel1, tel2, gsm, fax1, vergidairesi, "
                 "vergino, yetkili, email, anagrup, altgrup, ozelkod, iskonto, vade, saticino, sube) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             {i, raz ? QStringLiteral("120.RAZ.%1").arg(i, 3, 10, QLatin1Char('0')) : QStringLiteral("120.01.%1").arg(i, 3, 10, QLatin1Char('0')),
              name, QStringLiteral("SANAYİ SİTESİ %1. BLOK NO:%2").arg(1 + i % 9).arg(10 + i), QStringLiteral("OTO SANAYİ"),
              QString::fromUtf8(city[1]), QString::fromUtf8(city[0]), QStringLiteral("0216 %1 %2").arg(300 + i).arg(1000 + i * 7),
              QString(), QStringLiteral("0532 %1 %2").arg(400 + i).arg(2000 + i), QStringLiteral("0216 %1 9999").arg(300 + i),
              QString::fromUtf8(city[1]), QStringLiteral("%1").arg(1000000000LL + i * 7919LL),
              QString::fromUtf8(kNames[(i + 3) % 10]) + QStringLiteral(" BEY"), QStringLiteral("bayi%1@example.com").arg(i),
              QStringLiteral("BAYİ"), i % 3 ? QStringLiteral("A") : QStringLiteral("B"), QString(), double(10 + (i % 5) * 5),
              30 + (i % 3) * 15, 1 + i % 3, i % 4 ? QStringLiteral("MERKEZ") : QStringLiteral("ANKARA")});
    }

    // Demo users, one of each kind, plus the cost-priced customer's user.
    struct U { const char *name; const char *pass; int type; int carino; int rep; };
    // Customer numbers 1..5 and ncari are assumed to exist; the last user is tied to the
    // cost-priced customer.
    const U users[] = {{"BAYI", "BAYI123", 0, 1, 1}, {"TEMSILCI", "TEMSILCI123", 1, 2, 1}, {"YONETICI", "YONETICI123", 2, 3, 2},
                       {"BAYI3", "BAYI3123", 3, 4, 2}, {"BAYI4", "BAYI4123", 4, 5, 3}, {"RAZBAYI", "RAZBAYI123", 0, ncari, 3}};
    // Users are numbered 1..6 in list order, and each gets surum 5, the same as the surum setting
    // below.
    int uno = 1;
    for (const U &u : users)
        exec(db, "INSERT INTO kullanici (sirano, adi, sifre, musteritipi, aktif, carino, saticino, mail, surum) VALUES (?,?,?,?,1,?,?,?,5)",
             {uno++, QString::fromUtf8(u.name), QString::fromUtf8(u.pass), u.type, u.carino, u.rep,
              QString::fromUtf8(u.name).toLower() + QStringLiteral("@example.com")});

    // Catalogue.
    QSqlQuery ins(db);
    // Prepared once and reused for each item; values are bound by position, 34 per row.
    ins.prepare("INSERT INTO stok (stokno, kod, finishkod, barkod, barkodno, oem1, oem2, oem3, oem4, ureticikodu, adi, digeradi, birim, "
                "marka, model, anagrup, altgrup, ozelkod, dpkod, pkod, kdv, listefiyati, maliyet, maliyetkur, yeni, kampanya, "
                "kampanyafiyat, durum, kalan, alinansiparis, verilensiparis, numaralar, arama, kelimeler) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const int nb = int(std::size(kBrands)), nm = int(std::size(kModels)), np = int(std::size(kParts));
    // The brand changes with every item and the part every 16 items. For example item 17 is BOSCH
    // with ARKA FREN BALATASI, finish BP1017, code VR-000017 and barcode 8691000000629.
    for (int i = 1; i <= o.items; ++i) {
        const Brand &b = kBrands[(i - 1) % nb];
        const Part &part = kParts[((i - 1) / nb) % np];
        const QString model = QString::fromUtf8(kModels[r.below(nm)]);
        const QString finish = QString::fromLatin1(b.prefix) + QString::number(1000 + i);
        const QString kod = QStringLiteral("VR-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString barkod = QStringLiteral("869%1").arg(1000000000LL + i * 37LL);
        // OEM number k is left empty when below(4) < k - 1, so the first is always set and the
        // second, third and fourth are empty about 1/4, 2/4 and 3/4 of the time. An empty one
        // skips its later draws.
        auto oem = [&](int k) {
            if (r.below(4) < k - 1) return QString();
            return QStringLiteral("%1%2 %3 %4").arg(QChar(u'0' + r.below(10))).arg(QChar(u'A' + r.below(26)))
                .arg(100 + r.below(900)).arg(100 + r.below(900));
        };
        const QString o1 = oem(1), o2 = oem(2), o3 = oem(3), o4 = oem(4);
        // The maker code starts with the first letter of the brand prefix.
        const QString uretici = QString::fromLatin1(b.prefix).left(1) + QStringLiteral("DB%1").arg(1000 + r.below(9000));
        const QString adi = QString::fromUtf8(part.name) + QLatin1Char(' ') + model;
        // The list price is 70% to 160% of the part's base price, and the cost is 45% to 65% of
        // the list price.
        const double liste = round2(part.price * r.real(0.7, 1.6));
        const double maliyet = round2(liste * r.real(0.45, 0.65));
        // The cost currency is chosen here: 0 keeps TL, while 1 and 2 divide by the usd and eur
        // rates stored in the settings. For example a cost of 550 becomes 16.95 in dollars.
        const int kurSel = r.below(3);
        // One item in five gets zero stock outright; the rest draw 0..119, so zero is also
        // possible there.
        const double kalan = r.below(5) == 0 ? 0 : r.below(120);
        // Items in stock get durum 1; items with none get one of the other five states.
        const int durum = kalan > 0 ? 1 : std::array<int, 5>{0, 2, 3, 4, 5}[size_t(r.below(5))];
        // About one item in 40 is new and one in 30 is on campaign, at 80% of the list price.
        const bool yeni = r.below(40) == 0, kamp = r.below(30) == 0;
        // The search columns are built from every code of the item plus its name and brand.
        const StockSearchText ara = stockSearchText({kod, finish, barkod, o1, o2, o3, o4, uretici}, adi, QString::fromUtf8(b.name));
        const QVariantList vals = {i, kod, finish, barkod, i, o1, o2, o3, o4, uretici, adi, QString::fromUtf8(part.name),
                                   QStringLiteral("ADET"), QString::fromUtf8(b.name), model, QString::fromUtf8(part.group),
                                   QString(), kamp ? QStringLiteral("KAMPANYA") : QString(), QString::fromLatin1(b.prefix), QString(),
                                   18.0, liste, kurSel == 0 ? maliyet : round2(maliyet / (kurSel == 1 ? 32.45 : 35.10)),
                                   kurSel == 0 ? QStringLiteral("TL") : kurSel == 1 ? QStringLiteral("$") : QStringLiteral("€"),
                                   yeni ? 1 : 0, kamp ? 1 : 0, kamp ? round2(liste * 0.8) : 0.0, durum, kalan, double(r.below(6)),
                                   double(r.below(3)), ara.numaralar, ara.arama, ara.kelimeler};
        // Null strings are bound as empty text so those columns hold '' rather than NULL.
        for (const QVariant &v : vals)
            ins.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
        if (!ins.exec())
            throw DbError("seed: stock insert failed");
    }

    // The genuine parts price list.
    for (int i = 1; i <= std::max(50, o.items / 10); ++i) {
        // At least 50 rows, or one tenth of the catalogue if that is larger; the price is 1.5 to
        // 2.5 times the part's base price.
        const Part &part = kParts[i % np];
        // The second character is drawn from K..T.
        const QString kod = QStringLiteral("%1%2 %3 %4").arg(QChar(u'0' + r.below(10))).arg(QChar(u'K' + r.below(10)))
                                .arg(100 + r.below(900)).arg(100 + r.below(900));
        const QString ac = QStringLiteral("ORİJİNAL ") + QString::fromUtf8(part.name) + QLatin1Char(' ') + QString::fromUtf8(kModels[i % nm]);
        exec(db, "INSERT INTO varoliste (sirano, kod, aciklama, fiyat, kdv, arama) VALUES (?,?,?,?,18,?)",
             {i, kod, ac, round2(part.price * r.real(1.5, 2.5)), joinNumbers({kod, ac})});
    }

    // Delivery modes, cargo types and carriers.
    const char *const teslim[] = {"KARGO İLE", "SERVİS ARACI İLE", "GEL AL"};
    // Delivery modes and cargo types are numbered 1..3, the range orders draw teslimid and kargoid
    // from.
    for (int i = 0; i < 3; ++i)
        exec(db, "INSERT INTO teslim (id, adi) VALUES (?,?)", {i + 1, QString::fromUtf8(teslim[i])});
    const char *const tipler[] = {"ALICI ÖDEMELİ", "GÖNDERİCİ ÖDEMELİ", "ANLAŞMALI"};
    for (int i = 0; i < 3; ++i)
        exec(db, "INSERT INTO kargotipi (id, adi) VALUES (?,?)", {i + 1, QString::fromUtf8(tipler[i])});
    const char *const firmalar[][2] = {{"YURTİÇİ KARGO", ""}, {"ARAS KARGO", "Cumartesi dağıtım yapılmamaktadır."},
                                       {"MNG KARGO", ""}, {"SÜRAT KARGO", "Ağır paketlerde ek ücret alınır."}};
    // Each of the three types lists the same four carriers, giving numbers 1..12, the range orders
    // draw kargofirma from.
    int ks = 1;
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < 4; ++k)
            exec(db, "INSERT INTO kargofirma (sirano, tip, adi, uyari) VALUES (?,?,?,?)",
                 {ks++, t, QString::fromUtf8(firmalar[k][0]), QString::fromUtf8(firmalar[k][1])});

    // Orders with their lines, spread over the customers and states.
    const QDate today = QDate(2026, 12, 1);
    // A fixed day is used instead of the clock, so order and movement dates repeat from run to
    // run.
    int lineNo = 1;
    // Customers are taken in turn, and the order date falls 0..179 days before today.
    for (int s = 1; s <= o.orders; ++s) {
        const int carino = 1 + (s - 1) % ncari;
        const int durum = r.below(6);
        const QDate d = today.addDays(-r.below(180));
        exec(db, "INSERT INTO siparis (sirano, carino, tarih, saat, durum, teslimid, kargoid, kargofirma, aciklama, verenid, bizimmesaj, saticinotu) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
             {s, carino, dateText(d), QStringLiteral("%1:%2:00").arg(8 + r.below(10), 2, 10, QLatin1Char('0')).arg(r.below(60), 2, 10, QLatin1Char('0')),
              durum, 1 + r.below(3), 1 + r.below(3), 1 + r.below(12), s % 4 ? QString() : QStringLiteral("Acil lütfen"),
              1, durum >= 1 ? QStringLiteral("Siparişiniz alınmıştır.") : QString(), s % 5 ? QString() : QStringLiteral("Fiyat teyit edildi")});
        // Each order has 1 to 5 lines, numbered across all orders.
        const int lines = 1 + r.below(5);
        for (int l = 0; l < lines; ++l) {
            const int stokno = 1 + r.below(std::max(1, o.items));
            const double miktar = 1 + r.below(10);
            // The delivered amount follows the state: for durum 3 it is half, rounded down (7
            // becomes 3), for 4 and 5 it is the full amount, otherwise 0.
            const double teslim = durum >= 3 ? (durum == 3 ? std::floor(miktar / 2) : (durum >= 4 ? miktar : 0)) : 0;
            // Barcode, name, VAT and price are copied from the stock row. If that stokno is
            // missing, no row is written, yet lineNo still advances.
            exec(db, "INSERT INTO siparissatir (sirano, siparisno, stokno, barkod, stokadi, miktar, teslimedilen, kdv, fiyat, indirim, verenid) "
                     "SELECT ?, ?, stokno, barkod, adi, ?, ?, kdv, listefiyati, ?, 1 FROM stok WHERE stokno = ?",
                 {lineNo++, s, miktar, teslim, double(10 + (carino % 5) * 5), stokno});
        }
    }

    // Account movements: invoices with lines, collections and payments.
    int idno = 1, fs = 1;
    // Each customer gets eight movements. k = 3 and 7 are collections, k = 6 is a payment, and the
    // other five are invoices.
    for (int c = 1; c <= ncari; ++c) {
        QDate d = today.addDays(-200);
        for (int k = 0; k < 8; ++k) {
            // Movements start 200 days back and move forward 5 to 24 days each.
            d = d.addDays(5 + r.below(20));
            const int kind = k % 4 == 3 ? 1 : (k == 6 ? 2 : 0);
            if (kind == 0) {
                double total = 0;
                const int lines = 1 + r.below(4);
                QList<QVariantList> rows;
                for (int l = 0; l < lines; ++l) {
                    const int stokno = 1 + r.below(std::max(1, o.items));
                    const double miktar = 1 + r.below(6);
                    const double fiyat = round2(100 + r.real(0, 900));
                    // The debit is what the invoice's own lines add up to:
                    // each line's net and VAT rounded, as its footer shows them.
                    const double net = round2(miktar * round2(fiyat * (1 - 15.0 / 100.0)));
                    // For example a price of 500 at 15% off gives 425; three of them make 1275
                    // net, plus VAT 229.5, so the line adds 1504.5.
                    total += net + round2(net * 18.0 / 100.0);
                    // Invoice lines are numbered across all invoices and keep idno, the number of
                    // their movement.
                    rows.append({fs++, idno, stokno, miktar, fiyat, 15.0, 18.0});
                }
                // The invoice total is the debit, with the due date 60 days after the invoice.
                exec(db, "INSERT INTO hareket (idno, carino, tarih, vade, evrakno, turadi, aciklama, borc, alacak, saticino) VALUES (?,?,?,?,?,?,?,?,0,?)",
                     {idno, c, dateText(d), dateText(d.addDays(60)), QStringLiteral("F%1").arg(2026000 + idno), QStringLiteral("Satış Faturası"),
                      QStringLiteral("Toptan satış"), round2(total), 1 + c % 3});
                // Lines are written after their movement, since they refer to its idno.
                for (const QVariantList &row : rows)
                    exec(db, "INSERT INTO faturasatir (sirano, idno, stokno, miktar, fiyat, indirim, kdv) VALUES (?,?,?,?,?,?,?)", row);
            } else {
                // A collection goes to the credit column and a payment to the debit column; both
                // fall due on their own date.
                exec(db, "INSERT INTO hareket (idno, carino, tarih, vade, evrakno, turadi, aciklama, borc, alacak, saticino) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     {idno, c, dateText(d), dateText(d), QStringLiteral("T%1").arg(2026000 + idno),
                      kind == 1 ? QStringLiteral("Tahsilat") : QStringLiteral("Tediye"), kind == 1 ? QStringLiteral("Nakit tahsilat") : QStringLiteral("İade ödemesi"),
                      kind == 2 ? round2(r.real(100, 500)) : 0.0, kind == 1 ? round2(r.real(1000, 6000)) : 0.0, 1 + c % 3});
            }
            // idno advances for every movement, whether it is an invoice or not.
            ++idno;
        }
    }

    // Baskets a few customers filled and have not sent yet, so that a
    // representative sees whom to call; the demo users' own accounts start
    // empty. Made without the random sequence, which the data above shares.
    int sepetNo = 1;
    for (int c = 8; c < ncari; c += 4) {
        // Customer c gets c % 3 + 1 lines.
        for (int l = 0; l <= c % 3; ++l) {
            // The item is chosen from the customer and line number. With 1000 items, customer 8
            // gets items 297, 308 and 319.
            const int stokno = 1 + (c * 37 + l * 11) % std::max(1, o.items);
            exec(db, "INSERT INTO sepet (sirano, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, sec, tarih, saat) "
                     "SELECT ?, ?, stokno, barkod, adi, ?, kdv, listefiyati, ?, 2, 1, ?, ? FROM stok WHERE stokno = ?",
                 {sepetNo++, c, double(1 + l), double(10 + (c % 5) * 5), dateText(today), QStringLiteral("10:%1:00").arg(10 + l), stokno});
        }
    }

    // Opening screens and announcements.
    struct D { const char *title; const char *search; };
    // The search text is what the announcement opens; the first two are marked as opening screens.
    const D duyurular[] = {{"Kış Kampanyası Başladı", "#KAMPANYA#"}, {"Yeni Gelen Ürünler", "#YENİ#"},
                           {"Bosch Fren Balatalarında Fırsat", "BP1001"}, {"Triger Setlerinde İndirim", "TRİGER SETİ"}};
    // Banner pictures are stored as upper-case hex text and seeded with 9000..9003.
    for (int i = 0; i < 4; ++i)
        exec(db, "INSERT INTO duyuru (sirano, baslik, arama, resim, acilis) VALUES (?,?,?,?,?)",
             {i + 1, QString::fromUtf8(duyurular[i].title), QString::fromUtf8(duyurular[i].search),
              QString::fromLatin1(artwork(9000 + i, 480, true).toHex().toUpper()), i < 2 ? 1 : 0});

    // The usd and eur values match the rates used for the costs above.
    const QList<std::pair<QString, QString>> settings = {
        {QStringLiteral("kayanyazi"),
         QStringLiteral("<b>Kış kampanyası</b> başladı! <font color=\"#d00000\">Fren balatalarında %20 indirim</font> · "
                        "Siparişleriniz <i>16:00</i>'a kadar aynı gün kargoda.")},
        {QStringLiteral("usd"), QStringLiteral("32.45")},
        {QStringLiteral("eur"), QStringLiteral("35.10")},
        {QStringLiteral("surum"), QStringLiteral("5")},
    };
    for (const auto &[k, v] : settings)
        exec(db, "INSERT INTO ayar (anahtar, deger) VALUES (?,?)", {k, v});
    exec(db, "INSERT INTO dosya (sirano, adi, aciklama) VALUES (1, 'fiyat-listesi.pdf', 'Güncel fiyat listesi')");

    // Rows were inserted with explicit keys, which do not advance a serial column's sequence.
    if (database.isPostgres()) {
        for (const char *t : {"sepet", "siparis", "siparissatir", "hareket", "faturasatir", "postakutusu"}) {
            const QString tn = QLatin1String(t);
            // hareket is keyed by idno and the other tables by sirano.
            const QString key = tn == QLatin1String("hareket") ? QStringLiteral("idno") : QStringLiteral("sirano");
            // With is_called false the next value is MAX + 1: if the largest key is 120, the next
            // is 121, and an empty table starts at 1.
            exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1','%2'), COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)").arg(tn, key));
        }
    }
    // VACUUM cannot run inside a transaction block in PostgreSQL, so it follows the commit.
    tx.commit();
    // Statistics for the planner now rather than whenever autovacuum gets to
    // them: until then a freshly seeded large catalogue searched twice as slowly.
    if (database.isPostgres())
        exec(db, QStringLiteral("VACUUM ANALYZE"));
}

}  // namespace varo::orderserver
