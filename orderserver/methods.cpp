/*
 * Runs one named method call, given as a JSON array of parameters, and builds its answer. dispatch
 * looks the name up in a hash built from the method catalogue and wraps the catalogue entry, the
 * values, the identity data and the optional caller in an Args. It then calls the handler at the
 * same position in kHandlers. Args reads each parameter by name and kind and decides which
 * accounts a known caller may act for, while a null caller is open. Handlers query the repository
 * and return a JSON result with out-values, or a table kept as columns that call turns into JSON.
 * callerFor keeps resolved callers per credential triple for a limited time.
 */
#include "orderserver/methods.h"

#include "orderserver/stocktext.h"
#include "protocol/catalogue.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace varo::orderserver {

namespace {

// Gives the word that error messages use for a JSON value's kind. Undefined breaks out of the
// switch to the last return, so a missing value gets its own word and every enumerator is still
// covered.
QString jsonKindName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("mantıksal değer");
    case QJsonValue::Double: return QStringLiteral("sayı");
    case QJsonValue::String: return QStringLiteral("metin");
    case QJsonValue::Array: return QStringLiteral("dizi");
    case QJsonValue::Object: return QStringLiteral("nesne");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("hiçbir şey");
}

// Always throws a RequestError built from the argument's description, the expected kind (UTF-8
// text) and the kind that arrived. Being [[noreturn]] lets numberOf and Args::str end on this call
// without a return.
[[noreturn]] void wrongKind(const QString &what, const char *due, const QJsonValue &v)
{
    throw RequestError(QStringLiteral("%1 %2 olmalı, %3 geldi").arg(what, QString::fromUtf8(due), jsonKindName(v)).toStdString());
}

// A number as the method's caller may send it: a JSON number, or its text
// (the web mirror's path segments, scripts). Anything else is refused.
double numberOf(const QString &what, const char *due, const QJsonValue &v)
{
    // A JSON number is returned as it came, with no range check; i32 applies the 32-bit bounds
    // itself.
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        // Text must parse whole as a number, so "12.5" gives 12.5 and "12a" fails ok; text that
        // parses to infinity or NaN is refused by the isfinite test.
        const double d = v.toString().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    // Reached by text that does not parse and by every other kind (bool, null, array, object,
    // undefined).
    wrongKind(what, due, v);
}

}  // namespace

// The values of one call, read by their names in methods.def. Reading a name
// the method does not have, or with another kind, is a fault of the handler
// (std::logic_error, caught by the test that calls every handler); a value of
// the wrong JSON kind is the caller's (RequestError naming the argument).
class Args {
public:
    // Holds references to the catalogue entry, the values and the identity data, so an Args must
    // not outlive the call; dispatch builds it on its stack for exactly one handler call. A null
    // caller means open mode.
    Args(const MethodInfo &method, const QJsonArray &values, IdentityData &identity, const Caller *caller)
        : m_method(method), m_values(values), m_identity(identity), m_caller(caller)
    {
    }

    // Open: every account may be named (a trusted local caller, or the
    // server started with --compat). Otherwise the caller's user decides.
    bool open() const { return !m_caller; }
    // Lets handlers choose by the caller's own user type or computer id; null in open mode.
    const Caller *caller() const { return m_caller; }

    // An account number the method acts for.
    int account(const char *name) const
    {
        // Read through i32, so both 15 and "15" give account 15, which is then checked before any
        // handler uses it.
        const int carino = i32(name);
        require(carino);
        return carino;
    }
    // Refuses an account the caller may not act for (nothing when open).
    void require(int carino) const
    {
        // Open mode: every account passes.
        if (!m_caller)
            return;
        // An unproven login is refused before the account is looked at, even for account 0.
        if (!m_caller->proven)
            throw RequestError(QStringLiteral("%1: bu işlem için geçerli bir kullanıcı girişi gerekli").arg(m_method.name).toStdString());
        // Whether this user may act for this account is left entirely to the identity data.
        if (!m_identity.mayActFor(m_caller->user, carino))
            throw RequestError(QStringLiteral("%1: %2 numaralı cari hesap için yetkiniz yok").arg(m_method.name).arg(carino).toStdString());
    }
    // A row's account, 0 when the row does not exist (nothing to reveal,
    // but the caller must still have logged in).
    void requireOwner(int carino) const
    {
        // Lets a proven caller through for a missing row (0) without asking mayActFor; an unproven
        // caller falls through to require and is refused there. Open mode also reaches require,
        // which returns at once.
        if (m_caller && carino == 0 && m_caller->proven)
            return;
        require(carino);
    }
    // The session record of the caller acting for `carino`; open: only the
    // account number is known.
    Session actingFor(int carino) const
    {
        // Checked first, so no session record is built for an account the caller may not use.
        require(carino);
        // Open mode knows only the account, so every other Session field keeps its default.
        if (!m_caller) {
            Session s;
            s.CARINO = carino;
            return s;
        }
        return m_identity.actingFor(m_caller->user, carino);
    }
    // A customer type the caller sends for pricing; the server's own when
    // the caller is known.
    int userType(const char *name) const
    {
        // The parameter is always read, even when it is then ignored, so a missing or wrongly
        // typed value still fails the call.
        const int sent = i32(name);
        // A known caller's own customer type wins over the sent one; only open mode prices by the
        // sent type.
        return m_caller ? m_caller->user.MusteriTipi : sent;
    }
    // The customers whose lists, counts and reports the caller sees, from
    // the server's records and never from the record sent: a
    // representative's own customers (all of them when none are assigned to
    // it), every customer for type 2, a dealer's own account. Open: all.
    CustomerScope customers() const
    {
        // A default CustomerScope stands for all customers here.
        if (!m_caller)
            return {};
        const Session &u = m_caller->user;
        // The caller must be allowed to act for its own account; this also refuses an unproven
        // login.
        require(u.CARINO);
        // Type 2 sees every customer.
        if (u.MusteriTipi == 2)
            return {};
        // Type 1 is limited to its own representative number only when customers are assigned to
        // it; otherwise it also sees all.
        if (u.MusteriTipi == 1)
            return m_identity.servesAssigned(u) ? CustomerScope{u.SaticiNo, 0} : CustomerScope{};
        // Any other type sees only its own account.
        return {0, u.CARINO};
    }

    QString str(const char *name) const
    {
        // The kind "S" must match methods.def, or position throws a logic_error.
        const QJsonValue v = value(name, "S");
        if (v.isString())
            return v.toString();
        // The web mirror hands over numeric path segments as numbers.
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 15);
        // Null, bool, array and object values are refused here, and so is any text-kind parameter
        // sent as one of them.
        wrongKind(what(name), "metin", v);
    }
    // A text as the call sent it, sharing its characters with the request
    // rather than copying them (a method that answers it back whole).
    QJsonValue text(const char *name) const
    {
        const QJsonValue v = value(name, "S");
        // Only a text that arrived as text is shared; a number goes through str and becomes new
        // text.
        return v.isString() ? v : QJsonValue(str(name));
    }
    // That text as the answer, marked as the call's own value, so that the
    // wire writes it from the request as it came: a long text then costs no
    // decoded copy on its way back.
    MethodAnswer passBack(const char *name) const
    {
        // passedBack is left unset unless the value arrived as text, so a number converted by str
        // travels only as the result.
        MethodAnswer a;
        a.result = text(name);
        // The position in the catalogue's params is also the index into the values array, which is
        // what the wire uses to find the request's own text.
        if (value(name, "S").isString())
            a.passedBack = int(position(name, "S"));
        return a;
    }
    int i32(const char *name) const
    {
        // Accepts a JSON number or numeric text. Values outside [-2147483648, 2147483647] are
        // refused, and the int conversion drops any fraction toward zero, so 3.7 gives 3 and -3.7
        // gives -3.
        const double d = numberOf(what(name), "tam sayı", value(name, "I"));
        if (d < -2147483648.0 || d > 2147483647.0)
            throw RequestError(QStringLiteral("%1 32 bitlik tam sayı sınırlarının dışında").arg(what(name)).toStdString());
        return int(d);
    }
    // Only finiteness of text is checked; any JSON number, whatever its size, is taken as it is.
    double dbl(const char *name) const { return numberOf(what(name), "sayı", value(name, "D")); }
    Session session(const char *name) const
    {
        // The kind "O:TSonucBilgisi" must match methods.def; the value is then decoded by
        // sessionFromJson.
        const QJsonValue v = value(name, "O:TSonucBilgisi");
        Session s;
        try {
            // A decoding error is thrown again with this argument's description in front, so the
            // caller learns which parameter was bad.
            s = ServerMethods::sessionFromJson(v);
        } catch (const RequestError &e) {
            throw RequestError(QStringLiteral("%1: %2").arg(what(name), QString::fromUtf8(e.what())).toStdString());
        }
        // Open mode uses the decoded record whole, including the type and price fields it names.
        if (!m_caller)
            return s;
        // Only the account is taken from the record sent; who acts, with
        // which type and prices, is the server's to say. A record naming no
        // account (null) acts for none, at list prices.
        if (s.CARINO == 0 && m_caller->proven)
            return m_identity.actingFor(m_caller->user, 0);
        // Here either the account is non-zero or the login is unproven; require refuses an
        // unproven login even for account 0, and the returned record comes from the identity data,
        // not from the one sent.
        require(s.CARINO);
        return m_identity.actingFor(m_caller->user, s.CARINO);
    }

private:
    // The prefix of every argument error: the method name and the quoted parameter name.
    QString what(const char *name) const
    {
        return QStringLiteral("%1: \"%2\" parametresi").arg(m_method.name, QLatin1String(name));
    }
    // Scans the method's parameters in order; the first one with this name decides. A kind
    // mismatch or an out parameter breaks out to a logic_error instead of searching further, so a
    // handler that asks wrongly fails the handler test instead of reading the wrong slot.
    qsizetype position(const char *name, const char *kind) const
    {
        const QLatin1String n(name), k(kind);
        for (size_t i = 0; i < m_method.params.size(); ++i) {
            const MethodParam &p = m_method.params[i];
            if (p.name != n)
                continue;
            if (p.kind != k || p.out)
                break;
            return qsizetype(i);
        }
        throw std::logic_error(QStringLiteral("%1 has no input %2 of kind %3").arg(m_method.name, n, k).toStdString());
    }
    QJsonValue value(const char *name, const char *kind) const
    {
        // QJsonArray::at gives Undefined for an index past the end, so a request with too few
        // values is reported as a missing argument.
        const QJsonValue v = m_values.at(position(name, kind));
        // Only absence counts as missing; a JSON null passes on, where str and i32 refuse it and
        // session reads it as an empty record.
        if (v.isUndefined())
            throw RequestError(QStringLiteral("%1 eksik").arg(what(name)).toStdString());
        return v;
    }

    const MethodInfo &m_method;
    const QJsonArray &m_values;
    IdentityData &m_identity;
    const Caller *m_caller;
};

namespace {

// An answer with a plain result and optional named out-values and no table.
MethodAnswer answer(const QJsonValue &result, const QJsonObject &out = {}) { return MethodAnswer{result, out, nullptr}; }
// Passes through an answer that table() or passBack already built, so every handler can end in
// answer(...).
MethodAnswer answer(MethodAnswer &&a) { return std::move(a); }

// Tables stay columns up to the wire, which writes them straight from there.
MethodAnswer table(Table &&t) { return MethodAnswer{QJsonValue(), QJsonObject(), std::move(t)}; }

// Bytes as an object with their count and base64 text; 3 bytes give size 3 and 4 base64
// characters.
QJsonObject stream(const QByteArray &b) { return {{QStringLiteral("size"), double(b.size())}, {QStringLiteral("base64"), QString::fromLatin1(b.toBase64())}}; }

// The transfer-class form the client reads: a type name with an object of fields.
QJsonObject object(const char *type, const QJsonObject &fields)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("fields"), fields}};
}

// A list transfer class: a type name with its items array.
QJsonObject listOf(const char *type, const QJsonArray &items)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("items"), items}};
}

QJsonObject screenObject(const OpeningScreen &o)
{
    return object("mobilstokunit.TAcilisEkran", {{QStringLiteral("FSiraNo"), o.SiraNo}, {QStringLiteral("FResim"), o.Resim},
                                                 {QStringLiteral("FBaslik"), o.Baslik}, {QStringLiteral("FArama"), o.Arama}});
}

// Each map key gets an "F" prefix. The four text fields are added as empty text only when the map
// lacks them, while FIsk2 to FIsk4 are always set to 0, replacing any value the map had under
// those names.
QJsonObject stockObject(const QVariantMap &m)
{
    QJsonObject f;
    for (auto it = m.begin(); it != m.end(); ++it)
        f.insert(QLatin1Char('F') + it.key(), QJsonValue::fromVariant(it.value()));
    for (const char *k : {"FResim", "FRenk", "FBeden", "FOemNo"})
        if (!f.contains(QLatin1String(k)))
            f.insert(QLatin1String(k), QString());
    for (const char *k : {"FIsk2", "FIsk3", "FIsk4"})
        f.insert(QLatin1String(k), 0.0);
    return object("mobilstokunit.TMobilStok", f);
}

// Builds one TMobilSepet object per basket row, reading each column's value per row, and wraps
// them in a TMobilSepetler list.
QJsonObject basketObjects(const Table &t)
{
    QJsonArray items;
    for (int r = 0; r < t->recordCount(); ++r) {
        QJsonObject f;
        for (int c = 0; c < t->fieldCount(); ++c) {
            const varo::Field *fd = t->field(c);
            const QString n = fd->fieldName();
            // Most columns keep their upper-case name after the "F"; only the ones listed are
            // renamed to mixed case.
            QString key = QLatin1Char('F') + n;
            if (n == QLatin1String("STOKNO")) key = QStringLiteral("FStokNo");
            else if (n == QLatin1String("DURUM")) key = QStringLiteral("FDurum");
            else if (n == QLatin1String("KALAN")) key = QStringLiteral("FKalan");
            else if (n == QLatin1String("OEMNO")) key = QStringLiteral("FOemNo");
            else if (n == QLatin1String("ANAGRUP")) key = QStringLiteral("FAnaGrup");
            else if (n == QLatin1String("OZELKOD")) key = QStringLiteral("FOzelKod");
            else if (n == QLatin1String("DPKOD")) key = QStringLiteral("FDpKod");
            else if (n == QLatin1String("PKOD")) key = QStringLiteral("FPKod");
            else if (n == QLatin1String("BARKOD")) key = QStringLiteral("FBarkod");
            const QVariant v = fd->value(r);
            // Dates travel as the client's day numbers (days since 1899-12-30,
            // the time of day as the fraction), as every other date field of
            // the transfer classes does.
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                const QDateTime t = v.toDateTime();
                f.insert(key, t.isValid() ? double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0
                                          : 0.0);
            } else {
                f.insert(key, QJsonValue::fromVariant(v));
            }
        }
        // The line's amount with VAT, which the client's class carries too.
        const double net = f.value(QStringLiteral("FNETTUTAR")).toDouble();
        const double vergi = f.value(QStringLiteral("FVERGITUTARI")).toDouble();
        // Rounded to two decimals: 10.004 + 1.8 = 11.804, times 100 gives 1180.4, rounded to 1180,
        // so 11.80.
        f.insert(QStringLiteral("FKDVLITUTAR"), std::round((net + vergi) * 100.0) / 100.0);
        // Fixed values for every row, whatever the table holds.
        f.insert(QStringLiteral("FACIKLAMA"), 0);
        f.insert(QStringLiteral("FResimVar"), 1);
        f.insert(QStringLiteral("FResim"), QString());
        items.append(object("mobilstokunit.TMobilSepet", f));
    }
    return listOf("mobilstokunit.TMobilSepetler", items);
}

// The request form's fields, in the methods' order after the computer id and
// the subject.
QString mailBody(const Args &a, bool withSubject)
{
    // Parameter name and label pairs; the first fourteen make the body, and "konu" is added only
    // when a subject is wanted.
    static const char *const fields[][2] = {
        {"firmaadi", "Firma Adı"}, {"adres1", "Adres 1"}, {"adres2", "Adres 2"}, {"ilce", "İlçe"}, {"sehir", "Şehir"},
        {"telefon", "Telefon"}, {"fax", "Fax"}, {"vd", "Vergi Dairesi"}, {"vn", "Vergi No"}, {"yetkili", "Yetkili"},
        {"kullaniciadi", "Kullanıcı Adı"}, {"sifre", "Şifre"}, {"mail", "Mail"}, {"kargoambar", "Kargo/Ambar"}, {"konu", "Konu"}};
    // 15 includes the "konu" row and 14 leaves it out; each field read goes through Args::str, so
    // a missing one fails the whole call.
    const int count = withSubject ? 15 : 14;
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromUtf8(fields[i][1]) + QStringLiteral(": ") + a.str(fields[i][0]);
    // One "Label: value" line per field, joined by newlines with none at the end.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The handlers in methods.def's order, so a method's place in the catalogue is
// its place here.
struct Dispatch {
    using Handler = MethodAnswer (ServerMethods::*)(const Args &);
    // Built by the same methods.def expansion as the catalogue, so index i here and catalogue
    // entry i are the same method; a handler missing for a listed method stops the build.
    static constexpr Handler kHandlers[] = {
#define VARO_METHOD(name, params, result) &ServerMethods::name,
#include "protocol/methods.def"
#undef VARO_METHOD
    };

    // Method name -> catalogue position; built once, read by every call.
    static const QHash<QString, int> &index()
    {
        // Built on first use under the language's one-time static initialisation, then only read.
        // If two entries shared a name, insert would keep the later position.
        static const QHash<QString, int> idx = [] {
            QHash<QString, int> h;
            const auto &all = methodCatalogue();
            for (int i = 0; i < int(all.size()); ++i)
                h.insert(all[size_t(i)].name, i);
            return h;
        }();
        return idx;
    }
};

QStringList ServerMethods::methodNames()
{
    // Names in catalogue order.
    QStringList out;
    for (const MethodInfo &m : methodCatalogue())
        out << m.name;
    return out;
}

bool ServerMethods::hasMethod(const QString &method) { return Dispatch::index().contains(method); }

// Null or absent input gives a default Session, with every field at the defaults below.
Session ServerMethods::sessionFromJson(const QJsonValue &v)
{
    Session s;
    if (v.isNull() || v.isUndefined())
        return s;
    if (!v.isObject())
        wrongKind(QStringLiteral("Oturum kaydı"), "nesne", v);
    QJsonObject o = v.toObject();
    // Accepts either the {type, fields} form that sessionToJson writes or a bare object of fields;
    // the type member is not checked.
    if (o.contains(QStringLiteral("fields"))) {
        const QJsonValue f = o.value(QStringLiteral("fields"));
        if (!f.isObject())
            wrongKind(QStringLiteral("Oturum kaydının \"fields\" üyesi"), "nesne", f);
        o = f.toObject();
    }
    // Fields come with or without their "F"; absent or null ones keep their defaults.
    auto field = [&](const char *n) {
        const QString k = QString::fromLatin1(n);
        return o.contains(k) ? std::pair{k, o.value(k)} : std::pair{k.mid(1), o.value(k.mid(1))};
    };
    auto str = [&](const char *n) {
        const auto [k, x] = field(n);
        if (x.isUndefined() || x.isNull())
            return QString();
        if (!x.isString())
            wrongKind(QStringLiteral("\"%1\" alanı").arg(k), "metin", x);
        return x.toString();
    };
    // Stricter than numberOf: only a JSON number with no fraction inside the 32-bit range, so 3.5,
    // "3" and 2147483648 are all refused.
    auto num = [&](const char *n, int def) {
        const auto [k, x] = field(n);
        if (x.isUndefined() || x.isNull())
            return def;
        const double d = x.toDouble();
        if (!x.isDouble() || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
            wrongKind(QStringLiteral("\"%1\" alanı").arg(k), "tam sayı", x);
        return int(d);
    };
    // Only a real JSON boolean; 0, 1 or "true" are refused.
    auto flag = [&](const char *n) {
        const auto [k, x] = field(n);
        if (x.isUndefined() || x.isNull())
            return false;
        if (!x.isBool())
            wrongKind(QStringLiteral("\"%1\" alanı").arg(k), "mantıksal değer", x);
        return x.toBool();
    };
    s.BILGISAYARID = str("FBILGISAYARID");
    s.SaticiMail = str("FSaticiMail");
    s.Sirano = num("FSirano", 0);
    s.CariAdi = str("FCariAdi");
    s.SIFRE = str("FSIFRE");
    s.SaticiNo = num("FSaticiNo", 0);
    s.CARINO = num("FCARINO", 0);
    s.AKTIF = num("FAKTIF", 0);
    s.Kullanicimail = str("FKullanicimail");
    s.ADI = str("FADI");
    s.SaticiTelefon = str("FSaticiTelefon");
    s.carikod = str("Fcarikod");
    s.Varmi = flag("FVarmi");
    s.SaticiAdi = str("FSaticiAdi");
    s.BilgiSayarAdi = str("FBilgiSayarAdi");
    s.Disip = str("FDisip");
    s.Icip = str("FIcip");
    s.BilgisayarKullanici = str("FBilgisayarKullanici");
    // MusteriTipi and Version default to 1 while every other number defaults to 0.
    s.MusteriTipi = num("FMusteriTipi", 1);
    s.Version = num("FVersion", 1);
    return s;
}

// Writes the same F-prefixed keys that sessionFromJson reads first, so a record sent out comes
// back as the same Session.
QJsonObject ServerMethods::sessionToJson(const Session &s)
{
    return object("baglantiu.TSonucBilgisi",
                  {{QStringLiteral("FBILGISAYARID"), s.BILGISAYARID}, {QStringLiteral("FSaticiMail"), s.SaticiMail},
                   {QStringLiteral("FSirano"), s.Sirano}, {QStringLiteral("FCariAdi"), s.CariAdi}, {QStringLiteral("FSIFRE"), s.SIFRE},
                   {QStringLiteral("FSaticiNo"), s.SaticiNo}, {QStringLiteral("FCARINO"), s.CARINO}, {QStringLiteral("FAKTIF"), s.AKTIF},
                   {QStringLiteral("FKullanicimail"), s.Kullanicimail}, {QStringLiteral("FADI"), s.ADI},
                   {QStringLiteral("FSaticiTelefon"), s.SaticiTelefon}, {QStringLiteral("Fcarikod"), s.carikod},
                   {QStringLiteral("FVarmi"), s.Varmi}, {QStringLiteral("FSaticiAdi"), s.SaticiAdi},
                   {QStringLiteral("FBilgiSayarAdi"), s.BilgiSayarAdi}, {QStringLiteral("FDisip"), s.Disip},
                   {QStringLiteral("FIcip"), s.Icip}, {QStringLiteral("FBilgisayarKullanici"), s.BilgisayarKullanici},
                   {QStringLiteral("FMusteriTipi"), s.MusteriTipi}, {QStringLiteral("FVersion"), s.Version}});
}

// Produces parallel arrays: columns with each name and numeric type code, and data holding one
// array of values per column, each with recordCount entries.
QJsonObject ServerMethods::tableToJson(const varo::DataSet &t)
{
    // Column by column, types by their wire code: the form the client's
    // table reader decodes fastest.
    QJsonArray cols, data;
    for (int c = 0; c < t.fieldCount(); ++c) {
        const varo::Field *f = t.field(c);
        cols.append(QJsonObject{{QStringLiteral("name"), f->fieldName()}, {QStringLiteral("type"), int(f->dataType())}});
        QJsonArray values;
        // The field type is tested once per column, not once per cell.
        const bool isInt = varo::isIntegerType(f->dataType()), isReal = varo::isFloatingType(f->dataType());
        for (int r = 0; r < t.recordCount(); ++r) {
            // Null cells become JSON null whatever the column type.
            if (f->isNull(r))
                values.append(QJsonValue());
            else if (isInt)
                values.append(double(f->intAt(r)));
            else if (isReal)
                values.append(f->doubleAt(r));
            else
                values.append(f->stringAt(r));
        }
        data.append(values);
    }
    return {{QStringLiteral("columns"), cols}, {QStringLiteral("data"), data}};
}

// The only place a table answer becomes JSON; out is added only when the handler set out-values.
QJsonObject ServerMethods::call(const QString &method, const QJsonArray &params)
{
    const MethodAnswer a = run(method, params);
    QJsonObject o{{QStringLiteral("result"), a.table ? QJsonValue(tableToJson(*a.table)) : a.result}};
    if (!a.out.isEmpty())
        o.insert(QStringLiteral("out"), a.out);
    return o;
}

// No caller means open mode: every account may be named.
MethodAnswer ServerMethods::run(const QString &method, const QJsonArray &params) { return dispatch(method, params, nullptr); }

MethodAnswer ServerMethods::run(const QString &method, const QJsonArray &params, const Caller &caller)
{
    return dispatch(method, params, &caller);
}

// Resolves the peer's login once and stores it on the peer, so later calls on the same connection
// skip the lookup.
MethodAnswer ServerMethods::run(const QString &method, const QJsonArray &params, varo::Peer &peer)
{
    if (!peer.identity)
        peer.identity = callerFor(peer.login);
    return dispatch(method, params, static_cast<const Caller *>(peer.identity.get()));
}

// Returns a cached Caller for these credentials while its entry is fresh, otherwise asks the
// identity data and caches the result. Non-text or absent login fields count as empty text.
std::shared_ptr<const Caller> ServerMethods::callerFor(const QJsonObject &login)
{
    auto text = [&login](const char *k) {
        const QJsonValue v = login.value(QLatin1String(k));
        return v.isString() ? v.toString() : QString();
    };
    const QString computer = text("computer"), user = text("user"), password = text("password");
    // The three texts are joined with the 0x1f separator, so computer "ab" with user "c" and
    // computer "a" with user "bc" get different keys.
    std::string key = computer.toStdString();
    key += '\x1f';
    key += user.toStdString();
    key += '\x1f';
    key += password.toStdString();
    const auto now = std::chrono::steady_clock::now();
    {
        // The lock covers only the lookup; identity.caller runs unlocked, so two threads may
        // resolve the same key at once and the later store wins.
        std::lock_guard lock(m_callersMutex);
        const auto it = m_callers.find(key);
        // An expired entry is not removed here; it is replaced when its key is resolved again or
        // dropped when the map is cleared.
        if (it != m_callers.end() && it->second.until > now)
            return it->second.caller;
    }
    auto c = std::make_shared<const Caller>(m_repo.identity.caller(computer, user, password));
    std::lock_guard lock(m_callersMutex);
    // Guessed credentials must not fill the memory: past a bound the
    // remembered ones are simply forgotten.
    if (m_callers.size() >= 4096)
        m_callers.clear();
    // Each entry lives kCallerTtl from the moment of its resolution.
    m_callers[key] = KnownCaller{c, now + kCallerTtl};
    return c;
}

// An unknown name is a RequestError; a known one gets an Args bound to its catalogue entry and the
// handler at the same position.
MethodAnswer ServerMethods::dispatch(const QString &method, const QJsonArray &params, const Caller *caller)
{
    const auto &idx = Dispatch::index();
    const auto it = idx.constFind(method);
    if (it == idx.cend())
        throw RequestError("Bilinmeyen metot: " + method.toStdString());
    const Args a(methodCatalogue()[size_t(*it)], params, m_repo.identity, caller);
    // The catalogue position indexes kHandlers directly, relying on both coming from methods.def
    // in the same order.
    return (this->*Dispatch::kHandlers[*it])(a);
}

// The handlers, one per method; `a` reads the call's values by their names in
// methods.def.

MethodAnswer ServerMethods::DSServerModuleCreate(const Args &) { return answer(QJsonValue()); }
// Answers the request's own text so the wire can write it straight back.
MethodAnswer ServerMethods::EchoString(const Args &a) { return a.passBack("Value"); }
// Reverses by QChar, so "abc" becomes "cba".
MethodAnswer ServerMethods::ReverseString(const Args &a)
{
    const QString s = a.str("Value");
    QString r;
    r.reserve(s.size());
    for (auto it = s.crbegin(); it != s.crend(); ++it)
        r += *it;
    return answer(r);
}
// The account arrives as text and goes through toInt, so non-numeric text gives 0. actingFor
// checks the account before the customer type is replaced by userType, which for a known caller is
// its own.
MethodAnswer ServerMethods::StokAra(const Args &a)
{
    Session s = a.actingFor(a.str("carino").toInt());
    s.MusteriTipi = a.userType("satici");
    return answer(table(m_repo.stock.searchStock(a.str("kod"), s)));
}
// Here and below, the session argument both checks the account and supplies the server's own
// record for pricing.
MethodAnswer ServerMethods::StokAraTesvo(const Args &a) { return answer(table(m_repo.stock.searchStock(a.str("kod"), a.session("bilgi")))); }
MethodAnswer ServerMethods::Dornavel(const Args &a) { return answer(table(m_repo.stock.searchStock(a.str("kod"), a.session("bilgi")))); }
MethodAnswer ServerMethods::StokAraVaro(const Args &a) { return answer(table(m_repo.stock.searchStock(a.str("kod"), a.session("bilgi")))); }
// Each account-keyed list below is read only after account() has checked the account.
MethodAnswer ServerMethods::SepetVer(const Args &a) { return answer(table(m_repo.basket.basket(a.account("carino")))); }
MethodAnswer ServerMethods::OncekiSiparisler(const Args &a) { return answer(table(m_repo.basket.previousOrders(a.account("carino")))); }
MethodAnswer ServerMethods::OncekiSiparisler2(const Args &a) { return answer(table(m_repo.basket.previousOrders(a.account("carino")))); }
MethodAnswer ServerMethods::Oncekiler(const Args &a) { return answer(table(m_repo.basket.previousOrders(a.account("carino")))); }
MethodAnswer ServerMethods::CariEkstreVer(const Args &a) { return answer(table(m_repo.accounts.statement(a.account("carino")))); }
MethodAnswer ServerMethods::CariEkstreVer2(const Args &a)
{
    return answer(table(m_repo.accounts.statement(a.account("carino"), a.dbl("TARIH1"), a.dbl("TARIH2"))));
}
MethodAnswer ServerMethods::CariEkstreVer2Baslik(const Args &a)
{
    return answer(table(m_repo.accounts.statementOpening(a.account("carino"), a.dbl("tarih1"))));
}
MethodAnswer ServerMethods::YenilerVer(const Args &a) { return answer(table(m_repo.stock.newItems(a.account("carino")))); }
MethodAnswer ServerMethods::VaroYenilerVer(const Args &a) { return answer(table(m_repo.stock.newItems(a.account("carino")))); }
MethodAnswer ServerMethods::YenilerVerMobile(const Args &a) { return answer(table(m_repo.stock.newItems(a.account("carino")))); }
// The account parameter is named "cario" in methods.def, and it is read under that name.
MethodAnswer ServerMethods::KampanyaliVer(const Args &a) { return answer(table(m_repo.stock.campaignItems(a.account("cario"), a.userType("satici")))); }
MethodAnswer ServerMethods::VaroKampanyaliVer(const Args &a)
{
    return answer(table(m_repo.stock.campaignItems(a.account("cario"), a.userType("satici"))));
}
MethodAnswer ServerMethods::KampanyaliVermMobil(const Args &a)
{
    return answer(table(m_repo.stock.campaignItems(a.account("cario"), a.userType("satici"))));
}
MethodAnswer ServerMethods::DuyuruVer(const Args &) { return answer(table(m_repo.site.announcements())); }
MethodAnswer ServerMethods::DuyuruVer2(const Args &) { return answer(table(m_repo.site.announcements())); }
MethodAnswer ServerMethods::BakiyelerVer(const Args &a) { return answer(table(m_repo.balances.openBalances(a.account("carino")))); }
// Looks up the session record registered for a computer id, with no account check.
MethodAnswer ServerMethods::BuyukGetir(const Args &a)
{
    const QString idsi = a.str("idsi");
    Session s = m_repo.identity.sessionForComputer(idsi);
    // The client compares the password itself; it gets it only when it has
    // shown that it knows it, so a caller naming someone else's computer
    // learns nothing it can log in with.
    const Caller *c = a.caller();
    // The password stays only for open mode or a proven caller logged in on that same computer.
    if (c && !(c->proven && c->computerId == idsi))
        s.SIFRE.clear();
    return answer(sessionToJson(s));
}
MethodAnswer ServerMethods::ResimVer5(const Args &a)
{
    // The picture travels as a base64 stream, with its byte count also returned as the out-value
    // "boy".
    const QByteArray pic = m_repo.stock.itemPicture(a.i32("stokno"));
    return answer(stream(pic), {{QStringLiteral("boy"), double(pic.size())}});
}
MethodAnswer ServerMethods::HttpResimVer(const Args &a)
{
    const QByteArray pic = m_repo.stock.itemPicture(a.i32("stokno"));
    return answer(stream(pic), {{QStringLiteral("boy"), double(pic.size())}});
}
MethodAnswer ServerMethods::ResimVer6(const Args &a)
{
    const QByteArray pic = m_repo.stock.itemPicture(a.i32("stokno"));
    // Each byte becomes a number from 0 to 255, as an unsigned byte.
    QJsonArray bytes;
    for (char c : pic)
        bytes.append(int(quint8(c)));
    return answer(bytes, {{QStringLiteral("boy"), double(pic.size())}});
}
MethodAnswer ServerMethods::BuyukResimVer(const Args &a)
{
    const QByteArray pic = m_repo.stock.itemPicture(a.i32("stokno"));
    // Upper-case hex, two characters per byte: bytes 0x0a and 0xff give "0AFF".
    const QString hex = QString::fromLatin1(pic.toHex().toUpper());
    return answer(hex, {{QStringLiteral("boy"), double(pic.size())}});
}
MethodAnswer ServerMethods::KucukResimVer(const Args &a)
{
    const QByteArray pic = m_repo.stock.itemPicture(a.i32("stokno"));
    const QString hex = QString::fromLatin1(pic.toHex().toUpper());
    // Same text as BuyukResimVer but without the "boy" out-value.
    return answer(hex);
}
MethodAnswer ServerMethods::TeslimVer(const Args &) { return answer(table(m_repo.basket.deliveryModes())); }
MethodAnswer ServerMethods::KargoVer(const Args &) { return answer(table(m_repo.basket.cargoTypes())); }
MethodAnswer ServerMethods::KargolarVer(const Args &a) { return answer(table(m_repo.basket.carriers(a.i32("gn")))); }
MethodAnswer ServerMethods::SepetEkle(const Args &a)
{
    // The session record's account and the carino parameter are each checked on their own, and
    // both must pass.
    const Session s = a.session("bilgim");
    BasketLineInput in{a.account("carino"), a.i32("stokno"), a.i32("verenid"), a.str("barkod"), a.str("stokadi"),
                       a.dbl("miktar"), a.dbl("kdv"), a.dbl("fiyat"), a.dbl("indirim")};
    // k is set after the braced initialiser, which fills only the first nine members.
    in.k = a.i32("k");
    return answer(m_repo.basket.basketAdd(s, in));
}
MethodAnswer ServerMethods::SepetGuncelle(const Args &a)
{
    const Session s = a.session("bilgim");
    BasketLineInput in{a.account("carino"), a.i32("stokno"), a.i32("verenid"), a.str("barkod"), a.str("stokadi"),
                       a.dbl("miktar"), a.dbl("kdv"), a.dbl("fiyat"), a.dbl("indirim")};
    // The line to change is named by its basket row number.
    return answer(m_repo.basket.basketUpdate(s, in, a.i32("_sepetsirano")));
}
MethodAnswer ServerMethods::SepetHepsiniSil(const Args &a) { return answer(m_repo.basket.basketClear(a.session("bilgi"))); }
MethodAnswer ServerMethods::CikisGonder(const Args &) { return answer(QJsonValue()); }
MethodAnswer ServerMethods::SepetSatirSil(const Args &a) { return answer(m_repo.basket.basketDeleteLine(a.session("bilgi"), a.i32("satirno"))); }
MethodAnswer ServerMethods::SiparisKaydet(const Args &a)
{
    const Session s = a.session("BB");
    // The braced list's reads run left to right, so the first bad parameter in this order is the
    // one reported.
    return answer(m_repo.basket.saveOrder(s, {a.account("_carino"), a.i32("_teslim"), a.i32("_kargo"), a.i32("_kargoyeni"), a.i32("_verenid"),
                                       a.str("_aciklama")}));
}
MethodAnswer ServerMethods::SiparisAyrintisi(const Args &a) { return answer(table(m_repo.basket.orderLines(a.account("carino"), a.i32("idnosu")))); }
MethodAnswer ServerMethods::FaturaGetir(const Args &a) { return answer(table(m_repo.accounts.invoiceLines(a.account("carino"), a.i32("idnosu")))); }
MethodAnswer ServerMethods::FaturaAltGetir(const Args &a)
{
    // In open mode the invoice's account is not looked up; otherwise an unknown invoice (account
    // 0) passes for any proven caller.
    const int idno = a.i32("idnosu");
    if (!a.open())
        a.requireOwner(m_repo.identity.ledgerAccount(idno));
    return answer(table(m_repo.accounts.invoiceFooter(idno)));
}
MethodAnswer ServerMethods::Tahsilat(const Args &a)
{
    const int idno = a.i32("idnosu");
    if (!a.open())
        a.requireOwner(m_repo.identity.ledgerAccount(idno));
    return answer(table(m_repo.accounts.collection(idno)));
}
// Removing a balance closes the line's open quantity; changing it sets the
// new open quantity (Bakiye); re-pricing keeps the quantity.
MethodAnswer ServerMethods::BakiyeDuzenle(const Args &a)
{
    // Target 0 closes the line's whole open quantity.
    return answer(m_repo.balances.balanceReduce(a.session("k"), a.i32("stokno"), a.i32("siparissirano"), 0.0));
}
MethodAnswer ServerMethods::BakiyeDegistir(const Args &a)
{
    return answer(m_repo.balances.balanceReduce(a.session("k"), a.i32("stokno"), a.i32("siparissirano"), a.dbl("Bakiye")));
}
MethodAnswer ServerMethods::BakiyeFiyatDegistir(const Args &a)
{
    return answer(m_repo.balances.balanceReprice(a.session("k"), a.i32("siparissirano"), a.dbl("fiyat"), a.dbl("ind")));
}
MethodAnswer ServerMethods::SiparisAytintisiDip(const Args &a)
{
    // The client names no account here (0); the order's own is checked.
    if (const int carino = a.i32("carino"))
        a.require(carino);
    const int order = a.i32("siranosu");
    if (!a.open())
        a.requireOwner(m_repo.identity.orderAccount(order));
    // Fills one TSiparisDipAyrinti object from the order's footer fields.
    const OrderFooter f = m_repo.basket.orderFooter(order);
    return answer(object("baglantiu.TSiparisDipAyrinti",
                         {{QStringLiteral("FSizinMesaj"), f.SizinMesaj}, {QStringLiteral("FDurumu"), f.Durumu},
                          {QStringLiteral("FVeren"), f.Veren}, {QStringLiteral("FKargo"), f.Kargo},
                          {QStringLiteral("FBizimMesaj"), f.BizimMesaj}, {QStringLiteral("FTeslimCinsi"), f.TeslimCinsi},
                          {QStringLiteral("FKargoCinsi"), f.KargoCinsi}, {QStringLiteral("FSaticiNotu"), f.SaticiNotu}}));
}
MethodAnswer ServerMethods::CariAra(const Args &a)
{
    // The record read here is already the server's for a known caller; only the search limits are
    // adjusted below.
    Session s = a.session("bil");
    int only = 0;
    if (const Caller *c = a.caller()) {
        // A dealer finds its own account; a representative its customers,
        // all of them when none are assigned to it.
        if (c->user.MusteriTipi != 1 && c->user.MusteriTipi != 2)
            only = c->user.CARINO;
        else if (c->user.MusteriTipi == 1 && !m_repo.identity.servesAssigned(c->user))
            s.SaticiNo = 0;
    }
    return answer(table(m_repo.accounts.customers(s, a.str("aranan"), only)));
}
MethodAnswer ServerMethods::SepetSayisi(const Args &a)
{
    const Session s = a.session("bil");
    const Caller *c = a.caller();
    // Those who act for customers count the customers with a basket, over
    // the same customers their lists show; a dealer its own basket's lines.
    if (c && (c->user.MusteriTipi == 1 || c->user.MusteriTipi == 2))
        return answer(m_repo.basket.customersWithBasket(a.customers()));
    return answer(m_repo.basket.basketCount(s));
}
MethodAnswer ServerMethods::TusSonuclariVer(const Args &a)
{
    const Session s = a.session("bil");
    // Open mode counts by the session record; a known caller by its CustomerScope, whatever record
    // it sent.
    const StateCounts c = a.open() ? m_repo.reports.stateCounts(s) : m_repo.reports.stateCounts(a.customers());
    return answer(object("baglantiu.TTusSonuclari",
                         {{QStringLiteral("FAlindi"), c.Alindi}, {QStringLiteral("FOnaylandi"), c.Onaylandi},
                          {QStringLiteral("FParcaliHazirlandi"), c.ParcaliHazirlandi}, {QStringLiteral("FSevkEdildi"), c.SevkEdildi},
                          {QStringLiteral("FHazirlandi"), c.Hazirlandi}, {QStringLiteral("FGoruldu"), c.Goruldu}}));
}
MethodAnswer ServerMethods::CariSepetVer(const Args &a)
{
    const Session s = a.session("bil");
    const int n = a.i32("n");
    // The same split as TusSonuclariVer: the session record in open mode, the caller's scope
    // otherwise.
    return answer(table(a.open() ? m_repo.reports.customersByState(s, n) : m_repo.reports.customersByState(a.customers(), n)));
}
MethodAnswer ServerMethods::DosyaIndir(const Args &a)
{
    const CustomerScope c = a.customers();
    // Report number 6 over the caller's scope, with no name and both dates 0; the same call serves
    // the three handlers that follow.
    const QByteArray pdf = m_repo.reports.reportPdf(6, c.account, {}, 0, 0, c);
    return answer(stream(pdf), {{QStringLiteral("size"), double(pdf.size())}});
}
MethodAnswer ServerMethods::ParvenorVer(const Args &a)
{
    const CustomerScope c = a.customers();
    const QByteArray pdf = m_repo.reports.reportPdf(6, c.account, {}, 0, 0, c);
    return answer(stream(pdf));
}
MethodAnswer ServerMethods::BelgeIndir(const Args &a)
{
    const CustomerScope c = a.customers();
    const QByteArray pdf = m_repo.reports.reportPdf(6, c.account, {}, 0, 0, c);
    // The out-value "adi" is built from sirano, so 12 gives "belge12.pdf"; sirano plays no other
    // part.
    return answer(stream(pdf), {{QStringLiteral("size"), double(pdf.size())}, {QStringLiteral("adi"), QStringLiteral("belge%1.pdf").arg(a.i32("sirano"))}});
}
MethodAnswer ServerMethods::BelgeIndir2(const Args &a)
{
    const CustomerScope c = a.customers();
    const QByteArray pdf = m_repo.reports.reportPdf(6, c.account, {}, 0, 0, c);
    return answer(stream(pdf), {{QStringLiteral("size"), double(pdf.size())}, {QStringLiteral("adi"), QStringLiteral("belge%1.pdf").arg(a.i32("sirano"))}});
}
MethodAnswer ServerMethods::KayanYaziGetir(const Args &) { return answer(m_repo.site.tickerText()); }
MethodAnswer ServerMethods::BannerResimVer(const Args &)
{
    const QByteArray gif = m_repo.site.bannerGif();
    // The banner bytes go out as a base64 stream with their count in the "size" out-value.
    return answer(stream(gif), {{QStringLiteral("size"), double(gif.size())}});
}
MethodAnswer ServerMethods::RaporGetir(const Args &a)
{
    int carino = a.i32("carino");
    // No account: the whole company's, as far as the caller may see it (a
    // dealer's is its own account's summary); the lists across accounts keep
    // to the caller's customers whatever representative it names.
    const CustomerScope c = a.customers();
    if (carino == 0)
        carino = c.account;
    else
        a.require(carino);
    const QByteArray pdf = m_repo.reports.reportPdf(a.i32("raporno"), carino, a.str("saticiadi"), a.dbl("tarih1"), a.dbl("tarih2"), c);
    return answer(stream(pdf), {{QStringLiteral("size"), double(pdf.size())}});
}
MethodAnswer ServerMethods::KurlariAl(const Args &)
{
    const auto [usd, eur] = m_repo.site.rates();
    // The result is always 1; the two rates travel only as out-values.
    return answer(1, {{QStringLiteral("usd"), usd}, {QStringLiteral("eur"), eur}});
}
MethodAnswer ServerMethods::BalonGetir(const Args &a) { return answer(table(m_repo.site.badges(a.session("bil")))); }
MethodAnswer ServerMethods::BalonGetir2(const Args &a)
{
    // The badge row is read from the first record of five columns in this order: basket, new
    // items, campaign items, announcements and balance.
    const Session s = a.actingFor(a.i32("carino"));
    const Table t = m_repo.site.badges(s);
    // The balance is rounded half away from zero: 12.5 gives 13 and -12.5 gives -13. "dosya" is
    // the number of rows in the file list.
    return answer(1, {{QStringLiteral("sepet"), int(t->field(0)->intAt(0))}, {QStringLiteral("yenistok"), int(t->field(1)->intAt(0))},
                      {QStringLiteral("kampnayali"), int(t->field(2)->intAt(0))}, {QStringLiteral("duyuru"), int(t->field(3)->intAt(0))},
                      {QStringLiteral("Bakiye"), int(std::lround(t->field(4)->doubleAt(0)))},
                      {QStringLiteral("dosya"), m_repo.site.files()->recordCount()}});
}
MethodAnswer ServerMethods::TumSiparislerVer(const Args &a) { return answer(table(m_repo.balances.allOrdersOf(a.account("carino"), a.i32("stokno")))); }
MethodAnswer ServerMethods::SepetSecimGuncelle(const Args &a)
{
    const int line = a.i32("sirano");
    // The basket line's account is looked up only when not open; a line with no account passes for
    // a proven caller.
    if (!a.open())
        a.requireOwner(m_repo.identity.basketLineAccount(line));
    m_repo.basket.basketSelect(line, a.i32("secim"));
    // Always answers null after the selection is stored.
    return answer(QJsonValue());
}
MethodAnswer ServerMethods::MobilStokara(const Args &a)
{
    const Table t = m_repo.stock.searchStock(a.str("kod"), a.session("bilgi"));
    // Every matching item is converted to a transfer object before the list is built.
    const QList<QVariantMap> all = m_repo.stock.stockObjects(t);
    QJsonArray items;
    for (const QVariantMap &m : all)
        items.append(stockObject(m));
    return answer(listOf("mobilstokunit.TMobilStoklar", items));
}
MethodAnswer ServerMethods::MobilStokaraAdimli(const Args &a)
{
    const Table t = m_repo.stock.searchStock(a.str("kod"), a.session("bilgi"));
    const QList<QVariantMap> all = m_repo.stock.stockObjects(t);
    // Negative positions and counts are raised to 0. With 25 items, ilk 20 and Adet 10, items 20
    // to 24 are sent, kalan is false and toplam is 25.
    const int from = std::max(0, a.i32("ilk"));
    const int count = std::max(0, a.i32("Adet"));
    QJsonArray items;
    for (int i = from; i < all.size() && i < from + count; ++i)
        items.append(stockObject(all[i]));
    return answer(listOf("mobilstokunit.TMobilStoklar", items),
                  {{QStringLiteral("kalan"), from + count < all.size()}, {QStringLiteral("toplam"), int(all.size())}});
}
MethodAnswer ServerMethods::MobilStokaraGeri(const Args &a)
{
    const Table t = m_repo.stock.searchStock(a.str("kod"), a.session("bilgi"));
    const QList<QVariantMap> all = m_repo.stock.stockObjects(t);
    // Runs the full search and answers only how many items it found.
    return answer(int(all.size()));
}
MethodAnswer ServerMethods::MobilStokNoAra(const Args &a)
{
    const Table t = m_repo.stock.stockByNumber(a.i32("stokno"), a.session("bilgi"));
    const QList<QVariantMap> all = m_repo.stock.stockObjects(t);
    // Only the first matching item is sent; no match answers null.
    return answer(all.isEmpty() ? QJsonValue() : QJsonValue(stockObject(all.first())));
}
// The account's basket goes out as TMobilSepet objects instead of a table.
MethodAnswer ServerMethods::SepetMobilVer(const Args &a) { return answer(basketObjects(m_repo.basket.basket(a.account("carino")))); }
MethodAnswer ServerMethods::MailGonserCari(const Args &a)
{
    // The body has the fourteen form fields without the subject line.
    return answer(m_repo.site.queueMail(a.str("idsi"), a.str("baslik"), mailBody(a, false)));
}
MethodAnswer ServerMethods::MailGonserCariNormal(const Args &a)
{
    // The same mail with the subject line added to the body.
    return answer(m_repo.site.queueMail(a.str("idsi"), a.str("baslik"), mailBody(a, true)));
}
MethodAnswer ServerMethods::MobilCariBilgisiGetir(const Args &a)
{
    const int carino = a.i32("sirano");
    const QString idsi = a.str("_idsi");
    // A positive number is an account and is checked; 0 or less means the lookup goes by the
    // computer id instead.
    if (carino > 0)
        a.require(carino);
    QVariantMap info = m_repo.accounts.customerInfo(carino, idsi);
    // The user name and password of a computer's account go only to a
    // caller that proved them on that computer.
    const Caller *c = a.caller();
    // User name and password stay only in open mode or for a proven caller looking up by its own
    // computer id with no account number.
    if (c && !(c->proven && carino <= 0 && c->computerId == idsi)) {
        info.remove(QStringLiteral("SIFRE"));
        info.remove(QStringLiteral("KULLANICIADI"));
    }
    // The fixed field list of TMobilCariBilgisi. Absent fields are filled with 0 for CARINO and
    // the TL-prefixed amounts and with empty text for the rest, so removed credentials arrive as
    // empty text.
    static const char *const fields[] = {"BILGISAYARID", "SEHIR", "FAX1", "SATICIMAIL", "SATICIADI", "CARIADI", "EMAIL",
                                         "VERGIDAIRESI", "YETKILI", "AltGrup", "TEL2", "SIFRE", "GSM", "TEL1", "ADRES2",
                                         "TLBORC", "TLALACAK", "ADRES1", "ULKE", "AnaGrup", "CARINO", "TLBAKIYE", "VERGINO",
                                         "MAIL", "OzelKod", "KULLANICIADI", "SATICITELEFON", "CARIKOD", "FAX2", "ILCE"};
    QJsonObject f;
    for (const char *k : fields) {
        const QString key = QString::fromLatin1(k);
        const bool numeric = key == QLatin1String("CARINO") || key.startsWith(QLatin1String("TL"));
        f.insert(QLatin1Char('F') + key, info.contains(key) ? QJsonValue::fromVariant(info.value(key))
                                                            : (numeric ? QJsonValue(0) : QJsonValue(QString())));
    }
    return answer(object("mobilstokunit.TMobilCariBilgisi", f));
}
// Counts the screens asked for with true, the same set AcilisREklamVer indexes into.
MethodAnswer ServerMethods::AcilisReklamAdet(const Args &) { return answer(int(m_repo.site.openingScreens(true).size())); }
MethodAnswer ServerMethods::AcilisREklamVer(const Args &a)
{
    const auto screens = m_repo.site.openingScreens(true);
    const int i = a.i32("sira");
    // An index outside the list answers a default-built screen, not an error.
    return answer(i >= 0 && i < screens.size() ? screenObject(screens[i]) : screenObject(OpeningScreen{}));
}
MethodAnswer ServerMethods::AcilisEkranlarVer(const Args &)
{
    QJsonArray items;
    // Screens asked for with false, returned as a TAcilisEkranlar list.
    for (const OpeningScreen &o : m_repo.site.openingScreens(false))
        items.append(screenObject(o));
    return answer(listOf("mobilstokunit.TAcilisEkranlar", items));
}
MethodAnswer ServerMethods::AcilisEkranlarVer2(const Args &)
{
    QJsonArray items;
    for (const OpeningScreen &o : m_repo.site.openingScreens(false))
        items.append(screenObject(o));
    // The same screens inside a single object under FEkranlar.
    return answer(object("mobilstokunit.TAcilisEkranlariki", {{QStringLiteral("FEkranlar"), items}}));
}
MethodAnswer ServerMethods::DepartmanlariGetir(const Args &) { return answer(table(m_repo.stock.departments())); }
MethodAnswer ServerMethods::VarodeAra(const Args &a) { return answer(table(m_repo.stock.searchGenuineList(a.str("s")))); }
MethodAnswer ServerMethods::DosyaListesi(const Args &) { return answer(table(m_repo.site.files())); }
MethodAnswer ServerMethods::DosyaListesi2(const Args &) { return answer(table(m_repo.site.files())); }
MethodAnswer ServerMethods::AcilisEkranlariVerData(const Args &) { return answer(table(m_repo.site.openingScreensTable())); }
MethodAnswer ServerMethods::SifremiUnuttum(const Args &a)
{
    // Looked up by computer id alone, with account 0.
    const QVariantMap info = m_repo.accounts.customerInfo(0, a.str("idsi"));
    const QString mail = info.value(QStringLiteral("MAIL")).toString();
    // No matching account or no mail address answers false with "mailvarmi" 0 and queues nothing.
    if (!info.contains(QStringLiteral("CARINO")) || mail.isEmpty())
        return answer(false, {{QStringLiteral("mailvarmi"), 0}});
    // The mail's text holds the user name and mail address; the answer is true whatever queueMail
    // returns.
    m_repo.site.queueMail(a.str("idsi"), QStringLiteral("Şifre Hatırlatma"), QStringLiteral("Kullanıcı: %1\nAdres: %2")
                                                                         .arg(info.value(QStringLiteral("KULLANICIADI")).toString(), mail));
    return answer(true, {{QStringLiteral("mailvarmi"), 1}});
}
MethodAnswer ServerMethods::MobilSiparisKaydet(const Args &a)
{
    // The mobile client sends its basket by its user's record number.
    Session s;
    // The user's record number is taken from idnosu; the account is then found from the users
    // table.
    s.Sirano = a.i32("idnosu");
    if (!a.open())
        a.requireOwner(m_repo.identity.userAccount(s.Sirano));
    const Table u = m_repo.identity.users();
    // Scans every user row; if several rows share the number, the last one's account is used.
    for (int r = 0; r < u->recordCount(); ++r)
        if (u->fieldByName(QStringLiteral("SIRANO"))->intAt(r) == s.Sirano)
            s.CARINO = int(u->fieldByName(QStringLiteral("CARINO"))->intAt(r));
    // With no account found (0) the order is not saved and the answer is 0; otherwise 1 or 0
    // follows saveOrder's result.
    return answer(s.CARINO > 0 && m_repo.basket.saveOrder(s, {s.CARINO, 1, 1, 1, s.Sirano, QStringLiteral("Mobil sipariş")}) ? 1 : 0);
}
// The record sent is only checked; the report covers the caller's customers.
MethodAnswer ServerMethods::RaporAlinanSiparisler(const Args &a)
{
    // Read only to check it; the returned record is discarded.
    a.session("bilgi");
    return answer(table(m_repo.reports.ordersReport(a.customers(), a.dbl("tarih1"), a.dbl("tarih2"))));
}
MethodAnswer ServerMethods::RaporEnCokSatilanStoklar(const Args &a)
{
    a.session("bilgi");
    // Same pattern as RaporAlinanSiparisler: the record is checked and the report covers the
    // caller's scope between the two dates.
    return answer(table(m_repo.reports.bestSellers(a.customers(), a.dbl("tarih1"), a.dbl("tarih2"))));
}
// The account is checked before its state is read.
MethodAnswer ServerMethods::CariDurumVer(const Args &a) { return answer(m_repo.accounts.accountState(a.account("carino"))); }

}  // namespace varo::orderserver
