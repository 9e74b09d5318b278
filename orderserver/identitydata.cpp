/*
 * Looks up users and the computers registered to them, and decides which accounts a user may act
 * for. sessionForComputer joins the computer, user, account and representative rows into one
 * Session. caller checks a handshake's credentials against that Session, and mayActFor and
 * actingFor build on the proven result. The per-table helpers map a row key to the account that
 * owns it, which is what those checks compare against. registerComputer and addUser each run
 * inside one transaction, and both look user names up upper-cased.
 */
#include "orderserver/identitydata.h"

#include "orderserver/database.h"
#include "orderserver/datarows.h"

#include <QSqlQuery>

namespace varo::orderserver {

using namespace rows;

Session IdentityData::sessionForComputer(const QString &computerId)
{
    Session s;
    s.BILGISAYARID = computerId;
    s.Version = settingValue(m_db, QStringLiteral("surum"), QStringLiteral("5")).toInt();  // an unknown computer must not be sent to the update
    // Empty or over-200-character ids return the default Session without a query, so Varmi stays
    // false and the version stays the setting's.
    if (computerId.isEmpty() || computerId.size() > 200)
        return s;
    // The inner joins give no row when the computer's user or that user's account is gone. The
    // representative is the user's own saticino when set, else the account's. With neither, the
    // LEFT JOIN and COALESCE give SaticiNo 0 and empty texts.
    Statement q = m_db.statement(
                       "SELECT u.sirano, u.adi, u.sifre, u.musteritipi, u.aktif, u.mail, u.surum, c.carino, c.carikod, c.cariadi, "
                       "COALESCE(t.saticino, 0), COALESCE(t.adi, ''), COALESCE(t.mail, ''), COALESCE(t.telefon, '') "
                       "FROM bilgisayar b JOIN kullanici u ON u.sirano = b.kullanici JOIN cari c ON c.carino = u.carino "
                       "LEFT JOIN satici t ON t.saticino = COALESCE(u.saticino, c.saticino) WHERE b.bilgisayarid = ?",
                       {computerId});
    // Unknown computer: Varmi stays false and the caller treats it as not found.
    if (!q.next())
        return s;
    s.Varmi = true;
    s.Sirano = int(q.integer(0));
    s.ADI = q.text(1);
    s.SIFRE = q.text(2);
    s.MusteriTipi = int(q.integer(3));
    s.AKTIF = int(q.integer(4));
    s.Kullanicimail = q.text(5);
    // The user's own version replaces the one taken from the setting.
    s.Version = int(q.integer(6));
    s.CARINO = int(q.integer(7));
    s.carikod = q.text(8);
    s.CariAdi = q.text(9);
    s.SaticiNo = int(q.integer(10));
    s.SaticiAdi = q.text(11);
    s.SaticiMail = q.text(12);
    s.SaticiTelefon = q.text(13);
    return s;
}

Caller IdentityData::caller(const QString &computerId, const QString &user, const QString &password)
{
    Caller c;
    c.computerId = computerId;
    // Any empty credential leaves proven false before the database is asked.
    if (computerId.isEmpty() || user.isEmpty() || password.isEmpty())
        return c;
    Session s = sessionForComputer(computerId);
    // Compared as the client compares them: exactly, no case folding, no trimming.
    if (!s.Varmi || s.ADI != user || s.SIFRE != password)
        return c;
    // The Session kept here still holds SIFRE; actingFor is the step that clears it.
    c.proven = true;
    c.user = std::move(s);
    return c;
}

bool IdentityData::mayActFor(const Session &user, int carino)
{
    // Checked before anything else, so an inactive user is refused even for its own account.
    if (!user.Varmi || user.AKTIF != 1 || carino <= 0)
        return false;
    // Any user type may act for its own account.
    if (carino == user.CARINO)
        return true;
    // Beyond its own account, only types 1 and 2 may act for others.
    if (user.MusteriTipi != 1 && user.MusteriTipi != 2)
        return false;
    Statement q = m_db.statement("SELECT saticino FROM cari WHERE carino = ?", {carino});
    if (!q.next())
        return false;
    // Example: a type 1 user with SaticiNo 7 may act for an account whose saticino is 7. For an
    // account whose saticino is 9, it may act only when no account at all has saticino 7.
    if (user.MusteriTipi == 2 || q.integer(0) == user.SaticiNo)
        return true;
    // A representative that no customer is assigned to serves them all.
    return !servesAssigned(user);
}

bool IdentityData::servesAssigned(const Session &user)
{
    // A SaticiNo of 0 or less counts as serving no one, so mayActFor lets such a type 1 user act
    // for every existing account.
    if (user.SaticiNo <= 0)
        return false;
    Statement any = m_db.statement("SELECT 1 FROM cari WHERE saticino = ? LIMIT 1", {user.SaticiNo});
    return any.next();
}

Session IdentityData::actingFor(const Session &user, int carino)
{
    // A copy with the password cleared, so the result never carries SIFRE.
    Session s = user;
    s.SIFRE.clear();
    if (carino == user.CARINO)
        return s;
    s.CARINO = carino;
    // Account 0 keeps the user's other fields but has no code or name.
    if (carino == 0) {
        s.carikod.clear();
        s.CariAdi.clear();
        return s;
    }
    Statement q = m_db.statement("SELECT carikod, cariadi FROM cari WHERE carino = ?", {carino});
    // An unknown account leaves both code and name empty. The name is only kept when the code is
    // non-empty.
    s.carikod = q.next() ? q.text(0) : QString();
    s.CariAdi = s.carikod.isEmpty() ? QString() : q.text(1);
    return s;
}

namespace {
// Reads the first column of the first row as the owning account; 0 when the key has no row.
int accountOf(Database &db, const char *sql, int key)
{
    Statement q = db.statement(sql, {key});
    return q.next() ? int(q.integer(0)) : 0;
}
}  // namespace

int IdentityData::basketLineAccount(int line) { return accountOf(m_db, "SELECT carino FROM sepet WHERE sirano = ?", line); }
int IdentityData::orderAccount(int order) { return accountOf(m_db, "SELECT carino FROM siparis WHERE sirano = ?", order); }
int IdentityData::ledgerAccount(int idno) { return accountOf(m_db, "SELECT carino FROM hareket WHERE idno = ?", idno); }
int IdentityData::userAccount(int userNo) { return accountOf(m_db, "SELECT carino FROM kullanici WHERE sirano = ?", userNo); }

void IdentityData::registerComputer(const QString &computerId, const QString &userName)
{
    // Ids that are empty after trimming are refused; the id itself is stored untrimmed.
    if (computerId.trimmed().isEmpty())
        throw RequestError("Bilgisayar kimliği boş");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    // The user is looked up by the upper-cased name, so "bayi" finds BAYI.
    const QVariant user = scalar(db, "SELECT sirano FROM kullanici WHERE adi = ?", {userName.toUpper()});
    if (!user.isValid())
        throw RequestError("Kullanıcı bulunamadı: " + userName.toStdString());
    // Delete then insert inside the transaction: a computer already bound to another user is moved
    // to this one. If the insert fails, the old binding stays.
    exec(db, "DELETE FROM bilgisayar WHERE bilgisayarid = ?", {computerId});
    exec(db, "INSERT INTO bilgisayar (bilgisayarid, kullanici) VALUES (?, ?)", {computerId, user});
    tx.commit();
}

int IdentityData::addUser(const QString &name, const QString &password, int type, int carino)
{
    // Types outside 0 to 4, blank names and empty passwords are refused before the transaction
    // starts.
    if (name.trimmed().isEmpty() || password.isEmpty() || type < 0 || type > 4)
        throw RequestError("Kullanıcı bilgileri geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {carino}).isValid())
        throw RequestError("Cari bulunamadı");
    if (scalar(db, "SELECT sirano FROM kullanici WHERE adi = ?", {name.toUpper()}).isValid())
        throw RequestError("Kullanıcı zaten var");
    // The next number is the largest plus one, read inside the transaction; an empty table gives
    // 1.
    const int next = scalar(db, "SELECT COALESCE(MAX(sirano), 0) + 1 FROM kullanici").toInt();
    // Name and password are stored upper-cased, the user active (1), with version 5.
    exec(db, "INSERT INTO kullanici (sirano, adi, sifre, musteritipi, aktif, carino, surum) VALUES (?,?,?,?,1,?,5)",
         {next, name.toUpper(), password.toUpper(), type, carino});
    tx.commit();
    return next;
}

void IdentityData::setUserActive(const QString &name, bool active)
{
    QSqlDatabase db = m_db.connection();
    QSqlQuery q = exec(db, "UPDATE kullanici SET aktif = ? WHERE adi = ?", {active ? 1 : 0, name.toUpper()});
    // No row changed means no user with that upper-cased name.
    if (q.numRowsAffected() < 1)
        throw RequestError("Kullanıcı bulunamadı");
}

Table IdentityData::users()
{
    // BILGISAYARLAR is the count of computers bound to each user. The inner join drops users whose
    // account row is gone.
    auto t = queryTable(m_db.connection(),
                        {{"SIRANO", I}, {"ADI", S}, {"SIFRE", S}, {"MUSTERITIPI", I}, {"AKTIF", I}, {"CARINO", I}, {"CARIKOD", S},
                         {"BILGISAYARLAR", I}},
                        "SELECT u.sirano, u.adi, u.sifre, u.musteritipi, u.aktif, u.carino, c.carikod, "
                        "(SELECT COUNT(*) FROM bilgisayar b WHERE b.kullanici = u.sirano) FROM kullanici u "
                        "JOIN cari c ON c.carino = u.carino ORDER BY u.sirano");
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
