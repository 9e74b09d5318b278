#include "orderserver/stockdata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"
#include "orderserver/lineprice.h"
#include "orderserver/seed.h"
#include "orderserver/stocktext.h"
#include "protocol/stokaramasiniri.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

#include <cmath>

namespace varo::orderserver {

using namespace rows;

namespace {

// Stock rows: the same columns for the search, the new items and the campaign
// items, so every grid of items reads one shape.
Table stockTable()
{
    return makeTable({{"STOK_STOKNO", I}, {"STOKNO", I}, {"KOD", S}, {"BARKOD", S}, {"BARKOD_BARKODNO", I}, {"FINISHKOD", S},
                      {"OEM1", S}, {"OEM2", S}, {"OEM3", S}, {"OEM4", S}, {"OEMNO", S}, {"URETICIKODU", S}, {"ADI", S},
                      {"DIGERADI", S}, {"DPKOD", S}, {"PKOD", S}, {"BIRIM", S}, {"MARKA", S}, {"MODEL", S}, {"ANAGRUP", S},
                      {"ALTGRUP", S}, {"OZELKOD", S}, {"KALAN", F}, {"KDV", I}, {"ALINANSIPARIS", F}, {"VERILENSIPARIS", F},
                      {"LISTEFIYATI", F}, {"MALIYET", S}, {"FIYAT", F}, {"ESKIFIYAT", F}, {"Y", I}, {"K", I}, {"INDIRIM", F},
                      {"NETFIYAT", F}, {"KDVDAHIL", F}, {"DURUM", I}, {"RESIMVAR", I}});
}

const char *const kStockColumns =
    "s.stokno, s.kod, s.barkod, s.barkodno, s.finishkod, s.oem1, s.oem2, s.oem3, s.oem4, s.ureticikodu, s.adi, s.digeradi, "
    "s.dpkod, s.pkod, s.birim, s.marka, s.model, s.anagrup, s.altgrup, s.ozelkod, s.kalan, s.kdv, s.alinansiparis, "
    "s.verilensiparis, s.listefiyati, s.maliyet, s.maliyetkur, s.kampanyafiyat, s.yeni, s.kampanya, s.durum";

struct Pricing {
    double iskonto = 0;
    bool fromCost = false;
    bool campaigns = true;
    double usd = 1, eur = 1;
};

QString costText(double amount, const QString &kur)
{
    return QString::number(amount, 'f', 2) + QLatin1Char(' ') + kur;
}

void addStockRow(RowWriter &w, const Statement &q, const Pricing &p)
{
    auto str = [&](int i) { return q.text(i); };
    auto num = [&](int i) { return q.real(i); };
    auto integer = [&](int i) { return q.integer(i); };
    const double liste = num(24);
    const double kdv = num(21);
    const double maliyet = num(25);
    const QString kur = str(26);
    const double kampFiyat = num(27);
    const ItemPrice fiyat = itemPrice(liste, p.iskonto, integer(29) == 1, kampFiyat, p.campaigns);
    const bool kamp = fiyat.kampanyali;
    double indirim = fiyat.indirim;
    double net = fiyat.net;
    if (p.fromCost) {
        // The euro sign is one character of the text, not its three UTF-8 bytes.
        const double rate = kur == QLatin1String("$") ? p.usd : kur == QStringView(u"\u20AC") ? p.eur : 1.0;
        net = round2(maliyet / 1.18 * rate);
        indirim = 0;
    }
    const qint64 stokno = integer(0);
    const QString oem1 = str(5);
    w.i(stokno).i(stokno).s(q, 1).s(q, 2).i(integer(3)).s(q, 4).s(oem1).s(q, 6).s(q, 7).s(q, 8).s(oem1);
    for (int c = 9; c <= 19; ++c)  // URETICIKODU .. OZELKOD
        w.s(q, c);
    w.f(num(20)).i(std::lround(kdv)).f(num(22)).f(num(23)).f(liste).s(costText(maliyet, kur)).f(liste).f(liste)
        .i(integer(28)).i(kamp ? 1 : 0).f(indirim).f(net).f(round2(net * (1 + kdv / 100.0))).i(integer(30)).i(1);
    w.endRow();
}

}  // namespace

static Pricing pricingFor(Database &database, int carino, int userType, const QString &carikodHint)
{
    Pricing p;
    // One statement for the discount, the account code and both rates: it
    // runs before every stock list.
    Statement q = database.statement(
        "SELECT (SELECT iskonto FROM cari WHERE carino = ?), (SELECT carikod FROM cari WHERE carino = ?), "
        "(SELECT deger FROM ayar WHERE anahtar = 'usd'), (SELECT deger FROM ayar WHERE anahtar = 'eur')",
        {carino, carino});
    QString carikod = carikodHint;
    if (q.next()) {
        p.iskonto = q.real(0);
        if (!q.isNull(1))
            carikod = q.text(1);
        p.usd = q.real(2);
        p.eur = q.real(3);
    }
    p.fromCost = carikod.contains(QLatin1String("RAZ"));
    p.campaigns = userType != 4;
    if (p.usd <= 0) p.usd = 1;
    if (p.eur <= 0) p.eur = 1;
    return p;
}

// Stock rows priced for one customer: `rest` follows "SELECT <stock
// columns> FROM <from>" (conditions, order, limit), `from` naming the stock
// table "s"; `expectedRows`, when known beforehand, sizes the columns once.
static Table stockRows(Database &db, const Pricing &p, const QString &rest, const QVariantList &binds, bool replan = false,
                       int expectedRows = -1, const char *from = "stok s")
{
    auto t = stockTable();
    Statement q = db.statement(QStringLiteral("SELECT %1 FROM %2 ").arg(QLatin1String(kStockColumns), QLatin1String(from)) + rest, binds, replan);
    RowWriter w(*t, q.rowsKnown() >= 0 ? q.rowsKnown() : expectedRows);
    while (q.next())
        addStockRow(w, q, p);
    w.commit();
    finish(*t);
    return t;
}

Table StockData::searchStock(const QString &text, const Session &s, int cap)
{
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    const QString needle = normalizeSearchText(text);
    if (needle.size() < 2) {
        auto t = stockTable();
        finish(*t);
        return t;
    }
    if (cap <= 0)
        cap = kStokAramaSiniri;
    const Pricing p = pricingFor(m_db, s.CARINO, s.MusteriTipi, s.carikod);
    // A dealer types words in any order ("BALATA DOBLO", "BOSCH FILTRE"):
    // besides the text as one piece, an item holding every word matches.
    // Words of three or more characters go through the index; shorter ones
    // ("VI", "16") only narrow what those found.
    QStringList kelimeler, uzun, kisa;
    for (const QString &k : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString n = normalizeSearchText(k);
        if (!n.isEmpty() && !kelimeler.contains(n))
            kelimeler << n;
    }
    if (kelimeler.size() > 1)
        for (const QString &k : kelimeler)
            (k.size() >= 3 ? uzun : kisa) << k;
    const bool cokKelime = !uzun.isEmpty();
    const bool pg = m_db.isPostgres();
    const QString yer = pg ? QStringLiteral("strpos") : QStringLiteral("instr");
    // The rank of a candidate: exact numbers first, then numbers starting
    // with the text, then the other matches; among those, for several words,
    // the items with more of the words as whole words of the description,
    // then as parts of its words.
    QString puan = QStringLiteral("0");
    QVariantList puanBaglari;
    if (cokKelime) {
        QStringList parcalar;
        for (const QString &k : kelimeler) {
            parcalar << QStringLiteral("CASE WHEN %1(s.kelimeler, ?) > 0 THEN 2 WHEN %1(s.arama, ?) > 0 THEN 1 ELSE 0 END").arg(yer);
            puanBaglari << QLatin1Char(' ') + k + QLatin1Char(' ') << k;
        }
        puan = parcalar.join(QStringLiteral(" + "));
    }
    const QString exact = QLatin1Char('|') + needle + QLatin1Char('|');
    const QString prefix = QLatin1Char('|') + needle;
    const QString rank = QStringLiteral("SELECT s.stokno, s.finishkod, CASE WHEN %1(s.numaralar, ?) > 0 THEN 0 WHEN %1(s.numaralar, ?) > 0 THEN 1 "
                                        "ELSE 2 END, %2 FROM stok s ")
                             .arg(yer, puan);
    QString where;  // after the rank columns
    QVariantList whereBinds;
    if (pg) {
        // The same capped candidates as on SQLite, through the pg_trgm indexes.
        auto likeOf = [](QString t) {
            t.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("%"), QLatin1String("\\%"))
                .replace(QLatin1String("_"), QLatin1String("\\_"));
            return QLatin1Char('%') + t + QLatin1Char('%');
        };
        QString kelimeAdaylari;
        QVariantList kelimeBaglari;
        if (cokKelime) {
            QStringList kosul;
            for (const QString &k : kelimeler) {
                kosul << QStringLiteral("arama LIKE ?");
                kelimeBaglari << likeOf(k);
            }
            kelimeAdaylari = QStringLiteral(" UNION ALL SELECT stokno FROM (SELECT stokno FROM stok WHERE ") + kosul.join(QStringLiteral(" AND "))
                             + QStringLiteral(" LIMIT ?) d");
            kelimeBaglari << cap;
        }
        where = QStringLiteral("WHERE s.stokno IN ("
                               "SELECT stokno FROM (SELECT stokno FROM stok WHERE numaralar LIKE ? LIMIT ?) a "
                               "UNION ALL SELECT stokno FROM (SELECT stokno FROM stok WHERE numaralar LIKE ? LIMIT ?) b "
                               "UNION ALL SELECT stokno FROM (SELECT stokno FROM stok WHERE arama LIKE ? LIMIT ?) c")
                + kelimeAdaylari + QStringLiteral(")");
        whereBinds = QVariantList{likeOf(exact), cap, likeOf(prefix), cap, likeOf(needle), cap} + kelimeBaglari;
    } else if (needle.size() >= 3) {
        // Candidates: exact numbers, number starts, and the first matches
        // anywhere in stock-number order, each capped; only these few rows
        // are read and ranked, so a three-letter text matching half of the
        // catalogue costs no more than a precise one. The trigram index takes
        // the texts as quoted phrases; quotes and bars were removed by the
        // normalisation, so nothing in them is syntax.
        auto phrase = [](const QString &t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
        QString kelimeAdaylari;
        QVariantList kelimeBaglari;
        if (cokKelime) {
            QStringList ifade;
            for (const QString &k : uzun)
                ifade << phrase(k);
            QString kisaKosul;
            for (const QString &k : kisa) {
                kisaKosul += QStringLiteral(" AND instr(x.arama, ?) > 0");
                kelimeBaglari << k;
            }
            kelimeBaglari.prepend(ifade.join(QStringLiteral(" AND ")));
            kelimeAdaylari = QStringLiteral(" UNION ALL SELECT id FROM (SELECT f.rowid AS id FROM stok_ara f JOIN stok x ON x.stokno = f.rowid "
                                            "WHERE stok_ara MATCH ?")
                             + kisaKosul + QStringLiteral(" LIMIT ?)");
            kelimeBaglari << cap;
        }
        where = QStringLiteral("WHERE s.stokno IN ("
                               "SELECT id FROM (SELECT rowid AS id FROM stok_no_ara WHERE stok_no_ara MATCH ? LIMIT ?) "
                               "UNION ALL SELECT id FROM (SELECT rowid AS id FROM stok_no_ara WHERE stok_no_ara MATCH ? LIMIT ?) "
                               "UNION ALL SELECT id FROM (SELECT rowid AS id FROM stok_ara WHERE stok_ara MATCH ? LIMIT ?)")
                + kelimeAdaylari + QStringLiteral(")");
        whereBinds = QVariantList{phrase(exact), cap, phrase(prefix), cap, phrase(needle), cap} + kelimeBaglari;
    } else {
        // Two characters: every item is read; the engine keeps the best as it goes.
        where = QStringLiteral("WHERE instr(s.arama, ?) > 0 ORDER BY 3, 4 DESC, 2, 1 LIMIT ?");
        whereBinds = QVariantList{needle, cap};
    }
    // Only the rank and the keys are read and ordered here; the full rows
    // (31 columns, priced) are read and written for the chosen ones alone.
    // Ordering whole rows in the engine cost more than reading them.
    struct Aday {
        qint64 stokno;
        int grup;
        int puan;
        QByteArray kod;
    };
    std::vector<Aday> adaylar;
    {
        Statement q = m_db.statement(rank + where, QVariantList{exact, prefix} + puanBaglari + whereBinds, true);
        adaylar.reserve(std::size_t(q.rowsKnown() >= 0 ? q.rowsKnown() : cap));
        while (q.next()) {
            const QByteArrayView kod = q.utf8(1);
            adaylar.push_back({q.integer(0), int(q.integer(2)), int(q.integer(3)), QByteArray(kod.data(), kod.size())});
        }
    }
    // The finish code's bytes order as the engines' binary order does; the
    // stock number keeps equal codes in a stable order.
    auto once = [](const Aday &a, const Aday &b) {
        if (a.grup != b.grup)
            return a.grup < b.grup;
        if (a.puan != b.puan)
            return a.puan > b.puan;
        if (const int c = a.kod.compare(b.kod); c != 0)
            return c < 0;
        return a.stokno < b.stokno;
    };
    const std::size_t n = std::min(adaylar.size(), std::size_t(cap));
    if (n < adaylar.size()) {
        std::nth_element(adaylar.begin(), adaylar.begin() + std::ptrdiff_t(n), adaylar.end(), once);
        adaylar.resize(n);
    }
    std::sort(adaylar.begin(), adaylar.end(), once);
    if (adaylar.empty()) {
        auto t = stockTable();
        finish(*t);
        return t;
    }
    QByteArray secilenler = pg ? QByteArrayLiteral("{") : QByteArrayLiteral("[");
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            secilenler += ',';
        secilenler += QByteArray::number(adaylar[i].stokno);
    }
    secilenler += pg ? '}' : ']';
    // SQLite reads the rows in the order of the list (the list's table first,
    // as CROSS JOIN keeps it), PostgreSQL in its own.
    Table t = pg ? stockRows(m_db, p, QStringLiteral("WHERE s.stokno = ANY(CAST(? AS bigint[]))"), {QString::fromLatin1(secilenler)}, false,
                             int(n))
                 : stockRows(m_db, p, QString(), {QString::fromLatin1(secilenler)}, false, int(n),
                             "json_each(?) j CROSS JOIN stok s ON s.stokno = j.value");
    const std::vector<qint64> &okunan = t->field(0)->column().ints;
    bool sirali = okunan.size() == n;
    for (std::size_t r = 0; sirali && r < n; ++r)
        sirali = okunan[r] == adaylar[r].stokno;
    if (sirali) {
        finish(*t);
        return t;
    }
    // Back into the rank's order; an item deleted in between is left out.
    QHash<qint64, int> satiri;
    satiri.reserve(qsizetype(okunan.size()));
    for (std::size_t r = 0; r < okunan.size(); ++r)
        satiri.insert(okunan[r], int(r));
    std::vector<int> sira;
    sira.reserve(n);
    for (const Aday &a : adaylar)
        if (const auto it = satiri.constFind(a.stokno); it != satiri.cend())
            sira.push_back(*it);
    reorderRows(*t, sira);
    finish(*t);
    return t;
}

Table StockData::searchGenuineList(const QString &text)
{
    auto t = makeTable({{"SIRANO", I}, {"KOD", S}, {"ACIKLAMA", S}, {"KDVHARIC", F}, {"KDVDAHIL", F}});
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    const QString needle = normalizeSearchText(text);
    if (needle.size() < 2) {
        finish(*t);
        return t;
    }
    QSqlQuery q = exec(m_db.connection(),
                       m_db.isPostgres()
                           ? QStringLiteral("SELECT sirano, kod, aciklama, fiyat, kdv FROM varoliste WHERE strpos(arama, ?) > 0 ORDER BY kod LIMIT ?")
                           : QStringLiteral("SELECT sirano, kod, aciklama, fiyat, kdv FROM varoliste WHERE instr(arama, ?) > 0 ORDER BY kod LIMIT ?"),
                       {needle, kSearchRowCap});
    while (q.next()) {
        const double f = q.value(3).toDouble();
        addRow(*t, {q.value(0), q.value(1), q.value(2), f, round2(f * (1 + q.value(4).toDouble() / 100.0))});
    }
    finish(*t);
    return t;
}

Table StockData::newItems(int carino)
{
    // The call names only the account: an account whose users are all of
    // type 4 takes no part in campaigns, here as in its other lists.
    const QVariant tip = scalar(m_db.connection(),
                                "SELECT CASE WHEN MIN(musteritipi) = 4 AND MAX(musteritipi) = 4 THEN 4 ELSE 0 END "
                                "FROM kullanici WHERE carino = ?",
                                {carino});
    return stockRows(m_db, pricingFor(m_db, carino, tip.toInt(), {}), QStringLiteral("WHERE s.yeni = 1 ORDER BY s.stokno DESC LIMIT ?"), {kSearchRowCap});
}

Table StockData::campaignItems(int carino, int userType)
{
    if (userType == 4) {  // these dealers do not take part in campaigns
        auto t = stockTable();
        finish(*t);
        return t;
    }
    return stockRows(m_db, pricingFor(m_db, carino, userType, {}), QStringLiteral("WHERE s.kampanya = 1 ORDER BY s.finishkod LIMIT ?"),
                     {kSearchRowCap});
}

Table StockData::stockByNumber(int stokno, const Session &s)
{
    return stockRows(m_db, pricingFor(m_db, s.CARINO, s.MusteriTipi, s.carikod), QStringLiteral("WHERE s.stokno = ?"), {stokno});
}

std::optional<ItemPrice> StockData::priceFor(int stokno, const Session &s)
{
    const Pricing p = pricingFor(m_db, s.CARINO, s.MusteriTipi, s.carikod);
    if (p.fromCost)  // these accounts buy at cost, which the client works out itself
        return std::nullopt;
    Statement q = m_db.statement("SELECT listefiyati, kampanya, kampanyafiyat FROM stok WHERE stokno = ?", {stokno});
    if (!q.next())
        return std::nullopt;
    return itemPrice(q.real(0), p.iskonto, q.integer(1) == 1, q.real(2), p.campaigns);
}

QByteArray StockData::itemPicture(int stokno)
{
    if (!scalar(m_db.connection(), "SELECT stokno FROM stok WHERE stokno = ?", {stokno}).isValid())
        return {};
    return itemPictureJpeg(stokno);
}

QList<QVariantMap> StockData::stockObjects(const Table &t)
{
    QList<QVariantMap> out;
    for (int r = 0; r < t->recordCount(); ++r) {
        auto v = [&](const char *n) { return t->fieldByName(QString::fromLatin1(n))->value(r); };
        QVariantMap m;
        m[QStringLiteral("StokNo")] = v("STOK_STOKNO");
        m[QStringLiteral("ResimVar")] = 1;
        m[QStringLiteral("Yeni")] = v("Y");
        m[QStringLiteral("Departman")] = v("DPKOD");
        m[QStringLiteral("VerilenSiparis")] = v("VERILENSIPARIS");
        m[QStringLiteral("AltGrup")] = v("ALTGRUP");
        m[QStringLiteral("Durum")] = v("DURUM");
        m[QStringLiteral("Birim")] = v("BIRIM");
        m[QStringLiteral("KDV")] = v("KDV").toDouble();
        m[QStringLiteral("AlinanSiparis")] = v("ALINANSIPARIS");
        m[QStringLiteral("AnaGrup")] = v("ANAGRUP");
        m[QStringLiteral("Kod")] = v("FINISHKOD");
        m[QStringLiteral("ListeFiyati")] = v("LISTEFIYATI");
        m[QStringLiteral("NetFiyat")] = v("NETFIYAT");
        m[QStringLiteral("Isk1")] = v("INDIRIM");
        m[QStringLiteral("KDVliFiyat")] = v("KDVDAHIL");
        m[QStringLiteral("OzelKod")] = v("OZELKOD");
        m[QStringLiteral("Kampnayali")] = v("K");
        m[QStringLiteral("Barkod")] = v("BARKOD");
        m[QStringLiteral("IndirimOran")] = v("INDIRIM");
        m[QStringLiteral("Kalan")] = v("KALAN");
        m[QStringLiteral("UreticiKod")] = v("URETICIKODU");
        m[QStringLiteral("KampanyaliFiyat")] = v("K").toInt() ? v("NETFIYAT") : QVariant(0.0);
        m[QStringLiteral("OemNo")] = v("OEMNO");
        m[QStringLiteral("BarkodNo")] = v("BARKOD_BARKODNO");
        m[QStringLiteral("PKod")] = v("PKOD");
        m[QStringLiteral("DpKod")] = v("DPKOD");
        m[QStringLiteral("Adi")] = v("ADI");
        m[QStringLiteral("Fiyat")] = v("FIYAT");
        out.append(m);
    }
    return out;
}

Table StockData::departments()
{
    auto t = queryTable(m_db.connection(), {{"DPKOD", S}, {"ADI", S}, {"ADET", I}},
                        "SELECT dpkod, MIN(marka), COUNT(*) FROM stok GROUP BY dpkod ORDER BY dpkod");
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
