/*
 * Answers account queries by reading the SQL database and returning result tables: statements,
 * opening balances, invoice lines and footers, collection rows, customer lists and customer
 * details. Each table method follows the same steps. It declares the column names and types with
 * `makeTable`, runs one parameterized query through `exec`, adds one row per record with the
 * values in column order, and calls `finish`. Money is rounded to the cent with `round2`, and
 * dates move between stored ISO text and serial numbers through `isoOf` and `serialOf`. Customer
 * lists are narrowed by a scope worked out from the session (`scopeOf`) and turned into a bound
 * SQL clause (`within`).
 */
#include "orderserver/accountdata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"
#include "orderserver/stocktext.h"

#include <QSqlQuery>

namespace varo::orderserver {

using namespace rows;

Table AccountData::statement(int carino, double fromSerial, double toSerial)
{
    auto t = makeTable({{"CARINO", I}, {"TARIH", D}, {"TURADI", S}, {"EVRAK", S}, {"BORC", F}, {"ALACAK", F}, {"KUR", S},
                        {"BAKIYE", F}, {"D", S}, {"IDNO", I}, {"ACIKLAMA", S}, {"VADE", D}, {"EVRAKNO", S}});
    // The clause and `binds` grow together, so the values stay in the same order as the `?`
    // placeholders. A bound of zero or less leaves that side open. Example: fromSerial 0, toSerial
    // set gives "carino = ? AND tarih <= ?".
    QString where = QStringLiteral("carino = ?");
    QVariantList binds{carino};
    if (fromSerial > 0) {
        where += QStringLiteral(" AND tarih >= ?");
        binds << isoOf(fromSerial);
    }
    if (toSerial > 0) {
        where += QStringLiteral(" AND tarih <= ?");
        binds << isoOf(toSerial);
    }
    // Ordering by `idno` after the date fixes the order of same-day movements, so the running
    // balance is the same on every call.
    QSqlQuery q = exec(m_db.connection(),
                       QStringLiteral("SELECT carino, tarih, turadi, evrakno, borc, alacak, idno, aciklama, vade FROM hareket WHERE %1 "
                                      "ORDER BY tarih, idno").arg(where),
                       binds);
    // The running balance in date order, debit minus credit, from the first
    // row listed (no opening balance; a dated statement's opening comes from
    // CariEkstreVer2Baslik). Kept to the cent at every step, so long
    // statements do not drift. "B": the customer owes, "A": is owed.
    double balance = 0;
    while (q.next()) {
        // Example: debit 100 gives 100 and "B"; a following credit of 150 gives -50 and "A".
        balance = round2(balance + q.value(4).toDouble() - q.value(5).toDouble());
        const QString mark = balance > 0 ? QStringLiteral("B") : balance < 0 ? QStringLiteral("A") : QStringLiteral(" ");
        // A rounded result can be -0.0, which compares equal to 0, so it is written as 0.0. EVRAK
        // and EVRAKNO both take the document number, and KUR is always TL.
        addRow(*t, {q.value(0), serialOf(q.value(1).toString()), q.value(2), q.value(3), q.value(4), q.value(5), QStringLiteral("TL"),
                    balance == 0 ? 0.0 : balance, mark, q.value(6), q.value(7), serialOf(q.value(8).toString()), q.value(3)});
    }
    finish(*t);
    return t;
}

Table AccountData::statementOpening(int carino, double beforeSerial)
{
    auto t = makeTable({{"CARINO", I}, {"BORC", F}, {"ALACAK", F}, {"BAKIYE", F}});
    // The sums cover movements strictly before `beforeSerial`. COALESCE turns a customer with no
    // earlier movement into zeros instead of nulls.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT COALESCE(SUM(borc), 0), COALESCE(SUM(alacak), 0) FROM hareket WHERE carino = ? AND tarih < ?",
                       {carino, isoOf(beforeSerial)});
    if (q.next())
        addRow(*t, {carino, round2(q.value(0).toDouble()), round2(q.value(1).toDouble()),
                    round2(q.value(0).toDouble() - q.value(1).toDouble())});
    finish(*t);
    return t;
}

Table AccountData::invoiceLines(int carino, int idno)
{
    auto t = makeTable({{"IDNO", I}, {"STOKHAR_CARINO", I}, {"TARIH", D}, {"EVRAKNO", S}, {"BELGENO", S}, {"TURADI", S},
                        {"STOKCARIKOD", S}, {"ENADI", S}, {"SATICIADI", S}, {"SUBE_NO", I}, {"BARKOD", S}, {"FINISHKOD", S},
                        {"OEMNO", S}, {"STOKADI", S}, {"MARKA", S}, {"MODEL", S}, {"ANAGRUP", S}, {"OZELKOD", S}, {"DPKOD", S},
                        {"PKOD", S}, {"URETICIKODU", S}, {"BIRIM", S}, {"KDV", F}, {"KUR", S}, {"KUR_KURSIMGE", S},
                        {"STOKHAR_MIKTAR", F}, {"STOKHAR_TLBIRIMFIYATI", F}, {"STOKHAR_INDIRIM1", F}, {"STOKHAR_INDIRIM2", F},
                        {"STOKHAR_INDIRIM3", F}, {"STOKHAR_INDIRIM4", F},
                        {"STOKHAR_INDIRIM5", F}, {"STOKHAR_INDIRIM6", F}, {"STOKHAR_INDIRIM7", F}, {"STOKHAR_INDIRIM8", F}, {"STOKHAR_TOPLAMINDIRIM", F}, {"STOKHAR_NETTLBIRIMFIYATI", F},
                        {"STOKHAR_TLTUTAR", F}, {"STOKHAR_NETTLTUTAR", F}, {"STOKHAR_TLVERGI", F}, {"STOKHAR_KURTL", F},
                        {"STOKHAR_DOVIZBIRIMFIYATI", F}, {"STOKHAR_NETDOVIZBIRIMFIYATI", F}, {"STOKHAR_DOVIZTUTAR", F},
                        {"STOKHAR_NETDOVIZTUTAR", F}, {"STOKHAR_DOVIZVERGI", F}, {"STOKHAR_DOVIZTOPLAMINDIRIM", F},
                        {"STOKHAR_DOVIZTOPLAMMASRAF", F}, {"STOKHAR_MASRAF1", F}, {"STOKHAR_MASRAF2", F}, {"STOKHAR_TOPLAMMASRAF", F},
                        {"STOKHAR_HAREKETTARIHI", D}, {"STOKHAR_IRSTARIHI", D}, {"STOKHAR_VADE", I}, {"STOKHAR_SAAT", S},
                        {"STOKHAR_HAREKETTIPI2", S}, {"STOKHAR_PARTI", S}, {"STOKHAR_RENK", S}, {"STOKHAR_BEDEN", S},
                        {"SATIRACIKLMASI", S}, {"IRSALIYEEVRAKNO", S}, {"IRSALIYETIPINO", I}, {"IRSALIYETIP2", I},
                        {"SIPARISEVRAKNO", S}, {"SIPARISTARIHI", D}, {"SIPARISTIPI", I}, {"TOPLAM", F}});
    // The filter on both `idno` and `carino` returns an invoice's lines only for the account that
    // owns it. The lines come in `sirano` order.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT h.idno, h.carino, h.tarih, h.evrakno, h.turadi, c.carikod, c.cariadi, COALESCE(t.adi, ''), s.barkod, "
                       "s.finishkod, s.oem1, s.adi, s.marka, s.model, s.anagrup, s.ozelkod, s.dpkod, s.pkod, s.ureticikodu, s.birim, "
                       "f.kdv, f.miktar, f.fiyat, f.indirim, h.vade FROM faturasatir f JOIN hareket h ON h.idno = f.idno "
                       "JOIN stok s ON s.stokno = f.stokno JOIN cari c ON c.carino = h.carino LEFT JOIN satici t ON t.saticino = h.saticino "
                       "WHERE f.idno = ? AND h.carino = ? ORDER BY f.sirano",
                       {idno, carino});
    while (q.next()) {
        const double miktar = q.value(21).toDouble(), fiyat = q.value(22).toDouble(), ind = q.value(23).toDouble(), kdv = q.value(20).toDouble();
        // The net amount is built from the rounded net unit price, not by discounting the line
        // total. Example: quantity 3, price 10, discount 15, VAT 20 gives a total of 30.00, net
        // unit 8.50, net 25.50, tax 5.10, discount total 4.50 and TOPLAM 30.60.
        const double tutar = round2(miktar * fiyat), netBirim = round2(fiyat * (1 - ind / 100.0)), net = round2(miktar * netBirim);
        const double vergi = round2(net * kdv / 100.0), tarih = serialOf(q.value(2).toString());
        // The term travels as days from the invoice date, its kind as the movement's name.
        const int vadeGun = int(std::lround(serialOf(q.value(24).toString()) - tarih));
        // Only the first discount column carries the discount; the other seven and all expense
        // columns are 0. The exchange rate is 1.0, so the currency columns repeat the TL amounts.
        // BELGENO and IRSALIYEEVRAKNO repeat the document number.
        addRow(*t, {q.value(0), q.value(1), tarih, q.value(3), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), 1, q.value(8),
                    q.value(9), q.value(10), q.value(11), q.value(12), q.value(13), q.value(14), q.value(15), q.value(16), q.value(17),
                    q.value(18), q.value(19), kdv, QStringLiteral("TL"), QStringLiteral("TL"), miktar, fiyat, ind, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                    round2(tutar - net), netBirim, tutar, net, vergi, 1.0, fiyat, netBirim, tutar, net, vergi, round2(tutar - net),
                    0.0, 0.0, 0.0, 0.0, tarih, tarih, vadeGun, QStringLiteral("12:00:00"), q.value(4), QString(),
                    QString(), QString(), QString(), q.value(3), 1, 1, QString(), tarih, 1, round2(net + vergi)});
    }
    finish(*t);
    return t;
}

Table AccountData::invoiceFooter(int idno)
{
    auto t = makeTable({{"TOPLAM", F}, {"TOPLAMINDIRIM", F}, {"MATRAH", F}, {"KDVTUTAR", F}, {"KDVDAHIL", F}});
    // Each line is rounded the same way as in `invoiceLines`, so the footer matches the sum of the
    // lines shown. Tax is rounded per line and then summed, which can differ by cents from
    // rounding the total base times a rate.
    QSqlQuery q = exec(m_db.connection(), "SELECT miktar, fiyat, indirim, kdv FROM faturasatir WHERE idno = ?", {idno});
    double toplam = 0, matrah = 0, kdvt = 0;
    bool any = false;
    while (q.next()) {
        any = true;
        const double tutar = round2(q.value(0).toDouble() * q.value(1).toDouble());
        const double net = round2(q.value(0).toDouble() * round2(q.value(1).toDouble() * (1 - q.value(2).toDouble() / 100.0)));
        toplam += tutar;
        matrah += net;
        kdvt += round2(net * q.value(3).toDouble() / 100.0);
    }
    // An invoice with no lines gives an empty table instead of a row of zeros. The single-line
    // example above gives 30.00, 4.50, 25.50, 5.10 and 30.60.
    if (any)
        addRow(*t, {round2(toplam), round2(toplam - matrah), round2(matrah), round2(kdvt), round2(matrah + kdvt)});
    finish(*t);
    return t;
}

Table AccountData::collection(int idno)
{
    // The collection dialog binds these names as they are, letters and blanks included.
    auto t = makeTable({{"Tarih", D}, {"Türü", S}, {"Cins", S}, {"Vade", D}, {"Tutar", F}, {"Açıklama", S}, {"EvrakNo", S},
                        {"Ref", S}, {"Saat", S}, {"Kur", S}, {"KurTL", F}, {"Döviz Tutar", F}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT h.idno, h.tarih, h.vade, h.evrakno, h.turadi, h.aciklama, h.borc, h.alacak "
                       "FROM hareket h WHERE h.idno = ?",
                       {idno});
    while (q.next()) {
        // Debit and credit are added, so a movement that has only one side filled shows that
        // side's amount. The kind is always "Nakit", the rate is 1, and Ref is the movement id as
        // text.
        const double tutar = round2(q.value(6).toDouble() + q.value(7).toDouble());
        addRow(*t, {serialOf(q.value(1).toString()), q.value(4), QStringLiteral("Nakit"), serialOf(q.value(2).toString()), tutar,
                    q.value(5), q.value(3), QString::number(q.value(0).toInt()), QStringLiteral("12:00:00"),
                    QStringLiteral("TL"), 1.0, tutar});
    }
    finish(*t);
    return t;
}

Table AccountData::customers(const Session &s, const QString &text, int onlyAccount)
{
    // An overlong search text is rejected with `RequestError` before any query runs.
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    // An empty or blank text drops the name filter and matches every customer inside the session's
    // scope.
    const QString pat = text.trimmed().toUpper();
    QString where = QStringLiteral("1 = 1");
    QVariantList binds;
    if (!pat.isEmpty()) {
        where = m_db.isPostgres() ? QStringLiteral("(strpos(upper(c.cariadi), ?) > 0 OR strpos(upper(c.carikod), ?) > 0)")
                                  : QStringLiteral("(instr(upper(c.cariadi), ?) > 0 OR instr(upper(c.carikod), ?) > 0 OR instr(c.cariadi, ?) > 0)");
        // The non-PostgreSQL clause has a third placeholder, so a third copy of the pattern is
        // bound. The number of values must match the number of `?` marks.
        binds << pat << pat;
        if (!m_db.isPostgres())
            binds << pat;
    }
    if (onlyAccount > 0) {
        where += QStringLiteral(" AND c.carino = ?");
        // The account filter's value is bound after the pattern values. `customerRows` then
        // appends the scope's value, which matches the order `(%1) AND %2` puts the clauses in.
        binds << onlyAccount;
    }
    return customerRows(s, where, binds);
}

// The returned clause's value is appended to `binds`, so the caller must place the clause after
// any placeholders already bound.
QString AccountData::actingFor(const Session &s, QVariantList &binds) { return within(scopeOf(s), binds); }

CustomerScope AccountData::scopeOf(const Session &s)
{
    // A representative acts for his own customers; a user of type 2, or a
    // representative without a number, for all of them; anybody else for
    // his own account only.
    if (s.MusteriTipi == 1 && s.SaticiNo > 0)
        return {s.SaticiNo, 0};
    // A type-1 user reaches here only with no representative number.
    if (s.MusteriTipi == 1 || s.MusteriTipi == 2)
        return {};
    return {0, s.CARINO};
}

// A representative number wins over an account number. A restricting scope appends exactly one
// value; no restriction appends none. The clause uses the alias `c`, so it fits only queries that
// alias `cari` as `c`.
QString AccountData::within(const CustomerScope &scope, QVariantList &binds)
{
    if (scope.representative > 0) {
        binds << scope.representative;
        return QStringLiteral("c.saticino = ?");
    }
    if (scope.account != 0) {
        binds << scope.account;
        return QStringLiteral("c.carino = ?");
    }
    return QStringLiteral("1 = 1");
}

Table AccountData::customerRows(const Session &s, const QString &filter, const QVariantList &filterBinds)
{
    return customerRows(scopeOf(s), filter, filterBinds);
}

Table AccountData::customerRows(const CustomerScope &customers, const QString &filter, const QVariantList &filterBinds)
{
    auto t = makeTable({{"CARINO", I}, {"CARIKOD", S}, {"CARIADI", S}, {"SATICISI", S}, {"TLBAKIYE", F}, {"DURUM", S},
                        {"SEPET", I}, {"ALINDI", I}, {"ONAYLANDI", I}, {"GORULDU", I}, {"HAZIRLANDI", I},
                        {"PARCALIHAZIRLANDI", I}, {"OZELKOD", S}, {"ANAGRUP", S}, {"ALTGRUP", S}, {"YETKILI", S},
                        {"ADRES1", S}, {"ADRES2", S}, {"ILCE", S}, {"IL", S}, {"VERGIDAIRESI", S}, {"VERGINO", S},
                        {"TEL1", S}, {"TEL2", S}, {"FAX1", S}, {"FAX2", S}, {"GSM", S}, {"EMAIL", S}, {"VADE", I},
                        {"INDIRIM", F}, {"KOD1", S}, {"KOD2", S}, {"KOD3", S}, {"KOD4", S}, {"KOD5", S},
                        {"VADEKONTROLGUN", I}, {"VADEKONTROLAY", I}});
    // The filter's values are copied first and the scope's value is appended, matching `%1` before
    // `%2` in the WHERE clause.
    QVariantList binds = filterBinds;
    const QString scope = within(customers, binds);
    // The balance sums every movement of the customer. SEPET counts basket rows, and the order
    // counts are split by state: 0 received, 1 approved, 2 seen, 4 prepared, 3 partly prepared.
    // The list is capped at 1000 customers, ordered by name and then number.
    QSqlQuery q = exec(
        m_db.connection(),
        QStringLiteral(
            "SELECT c.carino, c.carikod, c.cariadi, COALESCE(t.adi, ''), COALESCE(h.bakiye, 0), COALESCE(b.n, 0), "
            "COALESCE(o.alindi, 0), COALESCE(o.onaylandi, 0), COALESCE(o.goruldu, 0), COALESCE(o.hazirlandi, 0), "
            "COALESCE(o.parcali, 0), c.ozelkod, c.anagrup, c.altgrup, c.yetkili, c.adres1, c.adres2, c.ilce, c.sehir, "
            "c.vergidairesi, c.vergino, c.tel1, c.tel2, c.fax1, c.fax2, c.gsm, c.email, c.vade, c.iskonto, c.sube "
            "FROM cari c LEFT JOIN satici t ON t.saticino = c.saticino "
            "LEFT JOIN (SELECT carino, SUM(borc - alacak) AS bakiye FROM hareket GROUP BY carino) h ON h.carino = c.carino "
            "LEFT JOIN (SELECT carino, COUNT(*) AS n FROM sepet GROUP BY carino) b ON b.carino = c.carino "
            "LEFT JOIN (SELECT carino, SUM(CASE WHEN durum = 0 THEN 1 ELSE 0 END) AS alindi, "
            "SUM(CASE WHEN durum = 1 THEN 1 ELSE 0 END) AS onaylandi, SUM(CASE WHEN durum = 2 THEN 1 ELSE 0 END) AS goruldu, "
            "SUM(CASE WHEN durum = 3 THEN 1 ELSE 0 END) AS parcali, SUM(CASE WHEN durum = 4 THEN 1 ELSE 0 END) AS hazirlandi "
            "FROM siparis GROUP BY carino) o ON o.carino = c.carino "
            "WHERE (%1) AND %2 ORDER BY c.cariadi, c.carino LIMIT 1000")
            .arg(filter, scope),
        binds);
    while (q.next()) {
        const double bakiye = round2(q.value(4).toDouble());
        // Marked as the statement marks its balance: "B" the customer owes, "A" is owed.
        const QString yon = bakiye > 0 ? QStringLiteral("B") : bakiye < 0 ? QStringLiteral("A") : QString();
        // IL takes `sehir`, and KOD1 takes `sube`; KOD2 to KOD5 stay empty. VADEKONTROLGUN repeats
        // `vade`, and VADEKONTROLAY is always 0.
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), bakiye == 0 ? 0.0 : bakiye, yon, q.value(5), q.value(6),
                    q.value(7), q.value(8), q.value(9), q.value(10), q.value(11), q.value(12), q.value(13), q.value(14),
                    q.value(15), q.value(16), q.value(17), q.value(18), q.value(19), q.value(20), q.value(21), q.value(22),
                    q.value(23), q.value(24), q.value(25), q.value(26), q.value(27), q.value(28).toDouble(), q.value(29),
                    QString(), QString(), QString(), QString(), q.value(27), 0});
    }
    finish(*t);
    return t;
}

QVariantMap AccountData::customerInfo(int carino, const QString &computerId)
{
    QVariantMap m;
    QSqlDatabase db = m_db.connection();
    QString user, pass;
    // Without an account number, the computer id is looked up through its user. That lookup also
    // supplies the user name, password and a MAIL value that takes precedence over the customer's
    // email.
    if (carino <= 0 && !computerId.isEmpty()) {
        QSqlQuery u = exec(db, "SELECT u.carino, u.adi, u.sifre, u.mail FROM bilgisayar b JOIN kullanici u ON u.sirano = b.kullanici "
                               "WHERE b.bilgisayarid = ?", {computerId});
        if (u.next()) {
            carino = u.value(0).toInt();
            user = u.value(1).toString();
            pass = u.value(2).toString();
            m[QStringLiteral("MAIL")] = u.value(3);
        }
    }
    m[QStringLiteral("BILGISAYARID")] = computerId;
    QSqlQuery q = exec(db,
                       "SELECT c.carino, c.carikod, c.cariadi, c.adres1, c.adres2, c.ilce, c.sehir, c.ulke, c.tel1, c.tel2, c.gsm, c.fax1, "
                       "c.fax2, c.vergidairesi, c.vergino, c.yetkili, c.email, c.anagrup, c.altgrup, c.ozelkod, COALESCE(t.adi, ''), "
                       "COALESCE(t.mail, ''), COALESCE(t.telefon, ''), "
                       "COALESCE((SELECT SUM(borc) FROM hareket h WHERE h.carino = c.carino), 0), "
                       "COALESCE((SELECT SUM(alacak) FROM hareket h WHERE h.carino = c.carino), 0) "
                       "FROM cari c LEFT JOIN satici t ON t.saticino = c.saticino WHERE c.carino = ?",
                       {carino});
    // With no customer found, the map holds only BILGISAYARID, plus MAIL if a user was found.
    if (!q.next())
        return m;
    const char *const keys[] = {"CARINO", "CARIKOD", "CARIADI", "ADRES1", "ADRES2", "ILCE", "SEHIR", "ULKE", "TEL1", "TEL2", "GSM",
                                "FAX1", "FAX2", "VERGIDAIRESI", "VERGINO", "YETKILI", "EMAIL", "AnaGrup", "AltGrup", "OzelKod",
                                "SATICIADI", "SATICIMAIL", "SATICITELEFON", "TLBORC", "TLALACAK"};
    // `keys[i]` names select column i, so any new column must go into both lists at the same
    // position.
    for (int i = 0; i < int(std::size(keys)); ++i)
        m[QString::fromLatin1(keys[i])] = q.value(i);
    m[QStringLiteral("TLBAKIYE")] = round2(q.value(23).toDouble() - q.value(24).toDouble());
    m[QStringLiteral("KULLANICIADI")] = user;
    m[QStringLiteral("SIFRE")] = pass;
    if (!m.contains(QStringLiteral("MAIL")))
        m[QStringLiteral("MAIL")] = q.value(16);
    return m;
}

QString AccountData::accountState(int carino)
{
    const QVariantMap m = customerInfo(carino, {});
    // CARINO is the test because `customerInfo` always sets BILGISAYARID, even when no customer
    // was found.
    if (!m.contains(QStringLiteral("CARINO")))
        return {};
    // The balance alone: the client puts it into the card page's address
    // beside the account number, branch and name it already knows.
    return QString::number(m.value(QStringLiteral("TLBAKIYE")).toDouble(), 'f', 2);
}

}  // namespace varo::orderserver
