/*
 * Serves the order server's data requests against SQLite or PostgreSQL: sessions and users, priced
 * stock lists, the basket and orders, account statements and invoices, representative views,
 * settings, announcements and an outgoing mail queue. Most reads build a DataSet-backed Table with
 * makeTable and fill it either with addRow, one QVariant per cell, or, for the larger lists, with
 * RowWriter, which appends typed values straight into the columns and must be committed. finish
 * then moves each table to its first row. Stock rows pass through pricingFor and addStockRow, and
 * basket and order lines through readLineColumns and addLineRow, so each kind of grid gets one
 * column shape. Money figures are rounded to the cent at each step, and the writes that touch
 * several rows run inside a Transaction.
 */
#include "orderserver/repository.h"

#include "protocol/textmaker.h"

#include "orderserver/database.h"
#include "orderserver/seed.h"
#include "orderserver/stocktext.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <cmath>

// Resources of a static library are linked only when referenced.
static void initServerResources() { Q_INIT_RESOURCE(orderserver); }

namespace varo::orderserver {

using varo::DataSet;
using varo::FieldType;

namespace {

// Short names for the field types, so the column lists below read as pairs of name and type.
constexpr FieldType I = FieldType::Int32;
constexpr FieldType F = FieldType::Float;
constexpr FieldType S = FieldType::WideString;
constexpr FieldType D = FieldType::Date;

// One column of a table to build: its field name and its type.
struct Col {
    const char *name;
    FieldType type;
};

// Makes an empty, open DataSet with these columns in order.
Table makeTable(std::initializer_list<Col> cols)
{
    auto t = std::make_unique<DataSet>();
    QList<varo::FieldDef> defs;
    defs.reserve(qsizetype(cols.size()));
    for (const Col &c : cols)
        defs.append({QString::fromUtf8(c.name), c.type, c.type == S ? 255 : 0});
    // Text fields are declared with a size of 255, every other type with 0.
    t->setFieldDefs(defs);
    // The table is opened here so that rows can be appended at once, by addRow or by RowWriter.
    t->open();
    return t;
}

// Rounds half away from zero to two decimals: 3.14159 becomes 3.14, and -0.125 becomes -0.13.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

double serialOf(const QString &isoDate)
{
    const QDate d = QDate::fromString(isoDate, Qt::ISODate);
    // An empty or malformed text gives 0.0 instead of a serial.
    return d.isValid() ? varo::dateToSerial(d) : 0.0;
}

QString isoOf(double serial) { return varo::serialToDate(serial).toString(Qt::ISODate); }

// Appends one record and sets its fields from the values in order. Invalid or null values leave
// the field unset, values beyond the field count are dropped, and a short list leaves the trailing
// fields unset.
void addRow(DataSet &t, const QVariantList &values)
{
    const int row = t.appendRecord();
    for (int i = 0; i < values.size() && i < t.fieldCount(); ++i) {
        const QVariant &v = values[i];
        if (v.isValid() && !v.isNull())
            t.field(i)->setValue(row, v);
    }
}

// A table whose columns are the query's columns as they come, in order.
Table queryTable(QSqlDatabase db, std::initializer_list<Col> cols, const QString &sql, const QVariantList &binds = {})
{
    auto t = makeTable(cols);
    QSqlQuery q = exec(db, sql, binds);
    // Exactly as many query columns are read as the table has, by position, so the SELECT list
    // must follow the column list.
    const int n = int(cols.size());
    QVariantList row;
    row.reserve(n);
    while (q.next()) {
        // The row list is reused from row to row, keeping the capacity reserved above.
        row.clear();
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        addRow(*t, row);
    }
    return t;
}

// Rows written straight into the columns of a table made by makeTable, one
// value per column in column order: no per-cell variants on the way.
class RowWriter {
public:
    // `expectedRows`: how many rows will come when known (-1: not known).
    explicit RowWriter(DataSet &t, int expectedRows = -1) : m_t(t), m_rows(t.recordCount()), m_last(std::size_t(t.fieldCount()))
    {
        // Most answers are short lists; growing 50 columns cell by cell costs
        // more than the rows themselves.
        const std::size_t rows = std::size_t(m_rows) + std::size_t(expectedRows >= 0 ? expectedRows : 16);
        // Each column's storage is looked up once and reserved for the existing rows plus the
        // expected ones: 0 + 16 rows when the count is not known.
        for (int c = 0; c < t.fieldCount(); ++c) {
            m_cols.push_back(&t.field(c)->column());
            m_types.push_back(t.field(c)->dataType());
            m_cols.back()->reserve(m_types.back(), rows);
        }
    }
    // Each typed writer checks the next column's type, appends to that column's storage and moves
    // to the next column. Calls must come in column order, one per column, before endRow.
    RowWriter &i(qint64 v)
    {
        check(varo::isIntegerType(m_types[m_c]));
        m_cols[m_c++]->ints.push_back(v);
        return *this;
    }
    RowWriter &f(double v)
    {
        check(varo::isFloatingType(m_types[m_c]));
        m_cols[m_c++]->reals.push_back(v);
        return *this;
    }
    RowWriter &s(QString v)
    {
        check(varo::isStringType(m_types[m_c]));
        m_cols[m_c++]->texts.push_back(std::move(v));
        return *this;
    }
    // Column i of the statement's row as text (NULL as an empty text). A value
    // equal to the one above it shares that row's string: codes, brands and
    // account names repeat down a list.
    RowWriter &s(const Statement &q, int i)
    {
        check(varo::isStringType(m_types[m_c]));
        const QByteArrayView bytes = q.utf8(i);
        Last &last = m_last[m_c];
        // Compares the raw bytes with the previous row's value in this column. A new text is made
        // only when they differ; otherwise the same QString is pushed again.
        if (!last.valid || bytes.size() != qsizetype(last.bytes.size()) || std::memcmp(bytes.data(), last.bytes.data(), std::size_t(bytes.size())) != 0) {
            // The bytes are kept so that the next row can be compared against them.
            last.bytes.assign(bytes.data(), std::size_t(bytes.size()));
            // A SQL NULL reads as a null byte view and becomes a null QString in the column.
            last.text = bytes.isNull() ? QString() : m_texts.make(bytes.data(), bytes.size(), false);
            last.valid = true;
        }
        m_cols[m_c++]->texts.push_back(last.text);
        return *this;
    }
    // A text that may be SQL NULL (outer joins).
    RowWriter &sOrNull(const Statement &q, int i) { return q.isNull(i) ? null() : s(q, i); }
    // Marks the current row as null in this column and pushes a zero or empty placeholder, so
    // every column keeps exactly one entry per row.
    RowWriter &null()
    {
        varo::Column &c = *m_cols[m_c];
        // The null flags grow only when a null is written: they extend to cover the current row,
        // and earlier rows default to not null.
        if (c.nulls.size() <= std::size_t(m_rows))
            c.nulls.resize(std::size_t(m_rows) + 1, false);
        c.nulls[std::size_t(m_rows)] = true;
        const FieldType t = m_types[m_c++];
        if (varo::isIntegerType(t))
            c.ints.push_back(0);
        else if (varo::isFloatingType(t))
            c.reals.push_back(0);
        else if (varo::isStringType(t))
            c.texts.emplace_back();
        else
            c.blobs.emplace_back();
        return *this;
    }
    // Closes a row. Every column must have received exactly one value; otherwise a logic error is
    // thrown and the row count does not advance.
    void endRow()
    {
        if (m_c != m_cols.size())
            throw std::logic_error("row of the wrong width");
        m_c = 0;
        ++m_rows;
    }
    // Hands the total row count, existing rows included, to the DataSet's bulk load; call it once,
    // after the last endRow.
    void commit() { m_t.commitBulkLoad(m_rows); }

private:
    // Throws when a row gets more values than there are columns, or when a value's kind does not
    // match the column's type; the message names the column index.
    void check(bool ok) const
    {
        if (m_c >= m_cols.size() || !ok)
            throw std::logic_error("value of the wrong kind for column " + std::to_string(m_c));
    }
    DataSet &m_t;
    std::vector<varo::Column *> m_cols;
    std::vector<FieldType> m_types;
    // Index of the row being written; it starts at the table's existing record count.
    int m_rows;
    // Index of the column that receives the next value of the current row.
    std::size_t m_c = 0;
    // The last bytes and the text made from them, per column, which s(q, i) reuses when the next
    // row repeats the value.
    struct Last {
        bool valid = false;
        std::string bytes;
        QString text;
    };
    std::vector<Last> m_last;  // per column
    varo::TextMaker m_texts;   // the table's texts packed into shared blocks
};

// Positions the table on its first record when it has one; an empty table is left as it is.
void finish(DataSet &t)
{
    if (t.recordCount() > 0)
        t.first();
}

// Stock rows: the same columns for the search, the new items and the campaign
// items, so every grid of items reads one shape.
Table stockTable()
{
    // 37 columns. addStockRow writes exactly these, in this order, so any change here must be
    // matched there.
    return makeTable({{"STOK_STOKNO", I}, {"STOKNO", I}, {"KOD", S}, {"BARKOD", S}, {"BARKOD_BARKODNO", I}, {"FINISHKOD", S},
                      {"OEM1", S}, {"OEM2", S}, {"OEM3", S}, {"OEM4", S}, {"OEMNO", S}, {"URETICIKODU", S}, {"ADI", S},
                      {"DIGERADI", S}, {"DPKOD", S}, {"PKOD", S}, {"BIRIM", S}, {"MARKA", S}, {"MODEL", S}, {"ANAGRUP", S},
                      {"ALTGRUP", S}, {"OZELKOD", S}, {"KALAN", F}, {"KDV", I}, {"ALINANSIPARIS", F}, {"VERILENSIPARIS", F},
                      {"LISTEFIYATI", F}, {"MALIYET", S}, {"FIYAT", F}, {"ESKIFIYAT", F}, {"Y", I}, {"K", I}, {"INDIRIM", F},
                      {"NETFIYAT", F}, {"KDVDAHIL", F}, {"DURUM", I}, {"RESIMVAR", I}});
}

// The select list of stockRows. addStockRow reads it by position, from stokno at 0 to durum at 30.
const char *const kStockColumns =
    "s.stokno, s.kod, s.barkod, s.barkodno, s.finishkod, s.oem1, s.oem2, s.oem3, s.oem4, s.ureticikodu, s.adi, s.digeradi, "
    "s.dpkod, s.pkod, s.birim, s.marka, s.model, s.anagrup, s.altgrup, s.ozelkod, s.kalan, s.kdv, s.alinansiparis, "
    "s.verilensiparis, s.listefiyati, s.maliyet, s.maliyetkur, s.kampanyafiyat, s.yeni, s.kampanya, s.durum";

// Pricing for one customer: the account's discount percent, whether prices come from cost, whether
// campaign prices apply, and the dollar and euro rates used with cost prices.
struct Pricing {
    double iskonto = 0;
    bool fromCost = false;
    bool campaigns = true;
    double usd = 1, eur = 1;
};

// Shows a cost as text with two decimals and its currency mark, e.g. 12.5 and "$" give "12.50 $".
QString costText(double amount, const QString &kur)
{
    return QString::number(amount, 'f', 2) + QLatin1Char(' ') + kur;
}

// Prices one stock row for the customer and writes it in stockTable's column order.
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
    // A campaign price applies only to items whose campaign column is 1, and only for customers
    // who take campaigns.
    const bool kamp = integer(29) == 1 && p.campaigns;
    double indirim = p.iskonto;
    // The customer's discount on the list price, to the cent.
    double net = round2(liste * (1 - indirim / 100.0));
    // Example: a list price of 100 with a 15 % discount gives 85. A campaign price of 80 is lower,
    // so the net becomes 80 and the discount shown becomes 20 %.
    if (kamp && kampFiyat > 0 && kampFiyat < net) {
        net = kampFiyat;
        // The discount is recomputed from the campaign price; a list price of zero gives 0 instead
        // of a division by zero.
        indirim = liste > 0 ? round2(100.0 * (1 - net / liste)) : 0;
    }
    // Cost pricing overrides both: the cost is divided by 1.18, converted at the rate of its
    // currency mark ($, €, otherwise 1), and shown with no discount.
    if (p.fromCost) {
        const double rate = kur == QLatin1String("$") ? p.usd : kur == QLatin1String("€") ? p.eur : 1.0;
        net = round2(maliyet / 1.18 * rate);
        indirim = 0;
    }
    const qint64 stokno = integer(0);
    const QString oem1 = str(5);
    // The stock number fills both number columns, and OEM1 also fills OEMNO.
    w.i(stokno).i(stokno).s(q, 1).s(q, 2).i(integer(3)).s(q, 4).s(oem1).s(q, 6).s(q, 7).s(q, 8).s(oem1);
    for (int c = 9; c <= 19; ++c)  // URETICIKODU .. OZELKOD
        w.s(q, c);
    // KDV is rounded to a whole percent. LISTEFIYATI, FIYAT and ESKIFIYAT all carry the list
    // price. KDVDAHIL adds the tax to the net (80 at 20 gives 96), and RESIMVAR is always 1.
    w.f(num(20)).i(std::lround(kdv)).f(num(22)).f(num(23)).f(liste).s(costText(maliyet, kur)).f(liste).f(liste)
        .i(integer(28)).i(kamp ? 1 : 0).f(indirim).f(net).f(round2(net * (1 + kdv / 100.0))).i(integer(30)).i(1);
    // endRow checks that all 37 columns were written.
    w.endRow();
}

// Basket, order and balance lines share one shape.
Table lineTable(bool balances = false)
{
    // 58 columns, written in this order by addLineRow; the date columns receive serial day
    // numbers.
    auto t = makeTable({{"SEC", I}, {"VERILISTARIHI", D}, {"SIRANO", I}, {"SIPARISNO", I}, {"CARINO", I}, {"TARIH", D},
                        {"AKTAR", I}, {"STOKNO", I}, {"BARKOD", S}, {"FINISHKOD", S}, {"OEMNO", S}, {"STOKADI", S},
                        {"MIKTAR", F}, {"BIRIMFIYAT", F}, {"TUTAR", F}, {"INDIRIMORANI1", F}, {"INDIRIMORANI2", F},
                        {"INDIRIMORANI3", F}, {"INDIRIMTUTAR", F}, {"NETBIRIMFIYAT", F}, {"KDV", F}, {"VERGITUTARI", F},
                        {"NETTUTAR", F}, {"KUR", S}, {"KURTL", F}, {"VERENIDNO", I}, {"SAAT", S}, {"TESLIMID", I},
                        {"KARGOID", I}, {"ACIKLAMA", S}, {"IDNO", I}, {"VERENSIRANO", I}, {"VEREN", S}, {"CARIKOD", S},
                        {"CARIADI", S}, {"OEM1", S}, {"OEM2", S}, {"OEM3", S}, {"OEM4", S}, {"DIGERADI", S}, {"DPKOD", S},
                        {"PKOD", S}, {"STOK_STOKNO", I}, {"URETICIKODU", S}, {"MARKA", S}, {"MODEL", S}, {"ANAGRUP", S},
                        {"OZELKOD", S}, {"DURUM", I}, {"KALAN", F}, {"TESLIMEDILEN", F}, {"ALINANSIPARIS", F},
                        {"VERILENSIPARIS", F}, {"ELDEKI", F}, {"ILKFIYAT", F}, {"STOKHAR_NO", I}, {"TESLIM", S}, {"KARGO", S}});
    Q_UNUSED(balances);
    return t;
}

// Columns (in order) read by addLineRow; every line query selects these.
const char *const kLineColumns =
    "s.stokno, s.finishkod, s.oem1, s.oem2, s.oem3, s.oem4, s.digeradi, s.dpkod, s.pkod, s.ureticikodu, s.marka, s.model, "
    "s.anagrup, s.ozelkod, s.durum, s.kalan, s.alinansiparis, s.verilensiparis, c.carikod, c.cariadi, u.adi";

// What a basket or order line supplies beyond the joined stock and account columns; addLineRow
// derives the money columns from miktar, fiyat, indirim and kdv.
struct LineValues {
    int sec = 1, sirano = 0, siparisno = 0, carino = 0, verenid = 0, teslimid = 0, kargoid = 0, idno = 0;
    QString tarih, saat, barkod, stokadi, aciklama, teslim, kargo;
    double miktar = 0, fiyat = 0, indirim = 0, kdv = 0, teslimedilen = 0;
    double ilkfiyat = -1;  // the price before any re-price; negative: the price itself
    bool openQuantity = false;  // KALAN is the open order quantity rather than the stock left
};

// Columns 2 to 11 of the basket and order-line queries: the same values under the same order.
void readLineColumns(const Statement &q, LineValues &v)
{
    // Both queries hold carino at index 2 through verenid at 11, so each caller reads columns 0
    // and 1, and any column after 11, itself.
    v.carino = int(q.integer(2));
    v.tarih = q.text(3);
    v.saat = q.text(4);
    v.barkod = q.text(5);
    v.stokadi = q.text(6);
    v.miktar = q.real(7);
    v.fiyat = q.real(8);
    v.indirim = q.real(9);
    v.kdv = q.real(10);
    v.verenid = int(q.integer(11));
}

// `base` is the statement index of the first kLineColumns column: 12 for the basket, 18 for order
// lines. So num(15) is the stock row's kalan, and base + 20 is the name of the user who placed the
// line.
void addLineRow(RowWriter &w, const Statement &q, int base, const LineValues &v)
{
    auto str = [&](int i) { return q.text(base + i); };
    auto num = [&](int i) { return q.real(base + i); };
    auto integer = [&](int i) { return q.integer(base + i); };
    // Rounded step by step, like the order history and the invoices: 3 at 12.50 with 10 % off
    // gives a tutar of 37.50, a net unit price of 11.25, a net of 33.75, tax at 20 % of 6.75 and a
    // discount amount of 3.75.
    const double tutar = round2(v.miktar * v.fiyat);
    const double netBirim = round2(v.fiyat * (1 - v.indirim / 100.0));
    const double net = round2(v.miktar * netBirim);
    const double vergi = round2(net * v.kdv / 100.0);
    // Order lines show their open quantity as KALAN, e.g. 10 ordered and 4 delivered give 6;
    // basket lines show the stock row's kalan. ELDEKI always carries the stock row's value.
    const double kalan = v.openQuantity ? v.miktar - v.teslimedilen : num(15);
    const double tarih = serialOf(v.tarih);
    const qint64 stokno = integer(0);
    const QString oem1 = str(2);
    // TARIH and VERILISTARIHI both get the line's date serial. The currency is always TL at rate
    // 1, the second and third discount rates are 0, and VEREN comes from an outer join, so it may
    // be null.
    w.i(v.sec).f(tarih).i(v.sirano).i(v.siparisno).i(v.carino).f(tarih).i(0).i(stokno).s(v.barkod).s(q, base + 1).s(oem1)
        .s(v.stokadi).f(v.miktar).f(v.fiyat).f(tutar).f(v.indirim).f(0.0).f(0.0).f(round2(tutar - net)).f(netBirim).f(v.kdv)
        .f(vergi).f(net).s(QStringLiteral("TL")).f(1.0).i(v.verenid).s(v.saat).i(v.teslimid).i(v.kargoid).s(v.aciklama)
        .i(v.idno).i(v.verenid).sOrNull(q, base + 20).s(q, base + 18).s(q, base + 19).s(oem1).s(q, base + 3).s(q, base + 4)
        .s(q, base + 5).s(q, base + 6).s(q, base + 7).s(q, base + 8).i(stokno).s(q, base + 9).s(q, base + 10).s(q, base + 11)
        .s(q, base + 12).s(q, base + 13).i(integer(14)).f(kalan)
        .f(v.teslimedilen).f(num(16)).f(num(17)).f(num(15)).f(v.ilkfiyat < 0 ? v.fiyat : v.ilkfiyat).i(v.sirano).s(v.teslim).s(v.kargo);
    w.endRow();
}

// Accepts quantities above 0 up to one million. NaN and infinities are rejected first, because
// every comparison with NaN is false and NaN would otherwise pass the range tests.
void requirePositiveQuantity(double q)
{
    if (!std::isfinite(q) || q <= 0 || q > 1e6)
        throw RequestError("Miktar geçersiz");
}

// The price must be from 0 to 1e8 and the discount percent from 0 to 100, both ends included;
// non-finite values fail before the range tests.
void requireSanePrice(double price, double discount)
{
    if (!std::isfinite(price) || price < 0 || price > 1e8)
        throw RequestError("Fiyat geçersiz");
    if (!std::isfinite(discount) || discount < 0 || discount > 100)
        throw RequestError("İndirim oranı geçersiz");
}

// Local time and day in the form the basket and order rows store them: HH:mm:ss and ISO
// yyyy-MM-dd.
QString nowTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

}  // namespace

// Display names of order states 0 to 5; any other state gives an empty name. Open balances count
// only states below 5.
QString orderStateName(int durum)
{
    switch (durum) {
    case 0: return QStringLiteral("Alındı");
    case 1: return QStringLiteral("Onaylandı");
    case 2: return QStringLiteral("Görüldü");
    case 3: return QStringLiteral("Parçalı Hazırlandı");
    case 4: return QStringLiteral("Hazırlandı");
    case 5: return QStringLiteral("Sevk Edildi");
    default: return QString();
    }
}

// ---- identity ----

Session Repository::sessionForComputer(const QString &computerId)
{
    Session s;
    s.BILGISAYARID = computerId;
    s.Version = setting(QStringLiteral("surum"), QStringLiteral("5")).toInt();  // an unknown computer must not be sent to the update
    // An empty or over-long identifier returns the session without a query, carrying only the
    // identifier and the configured version.
    if (computerId.isEmpty() || computerId.size() > 200)
        return s;
    // The representative is the user's own when one is set, otherwise the account's; with neither,
    // the query returns number 0 and empty texts.
    Statement q = m_db.statement(
                       "SELECT u.sirano, u.adi, u.sifre, u.musteritipi, u.aktif, u.mail, u.surum, c.carino, c.carikod, c.cariadi, "
                       "COALESCE(t.saticino, 0), COALESCE(t.adi, ''), COALESCE(t.mail, ''), COALESCE(t.telefon, '') "
                       "FROM bilgisayar b JOIN kullanici u ON u.sirano = b.kullanici JOIN cari c ON c.carino = u.carino "
                       "LEFT JOIN satici t ON t.saticino = COALESCE(u.saticino, c.saticino) WHERE b.bilgisayarid = ?",
                       {computerId});
    // An unregistered computer also gets the default session, with the configured version.
    if (!q.next())
        return s;
    s.Varmi = true;
    s.Sirano = int(q.integer(0));
    s.ADI = q.text(1);
    s.SIFRE = q.text(2);
    s.MusteriTipi = int(q.integer(3));
    s.AKTIF = int(q.integer(4));
    s.Kullanicimail = q.text(5);
    // A registered user's own version replaces the setting read above.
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

void Repository::registerComputer(const QString &computerId, const QString &userName)
{
    if (computerId.trimmed().isEmpty())
        throw RequestError("Bilgisayar kimliği boş");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    // User names are stored and looked up in upper case, so any case given here matches.
    const QVariant user = scalar(db, "SELECT sirano FROM kullanici WHERE adi = ?", {userName.toUpper()});
    if (!user.isValid())
        throw RequestError("Kullanıcı bulunamadı: " + userName.toStdString());
    // Deleting first keeps one registration per computer: a computer that is already registered
    // moves to the new user.
    exec(db, "DELETE FROM bilgisayar WHERE bilgisayarid = ?", {computerId});
    exec(db, "INSERT INTO bilgisayar (bilgisayarid, kullanici) VALUES (?, ?)", {computerId, user});
    // The delete and the insert are committed together.
    tx.commit();
}

int Repository::addUser(const QString &name, const QString &password, int type, int carino)
{
    // Types 0 to 4 are accepted; the name must not be blank and the password must not be empty.
    if (name.trimmed().isEmpty() || password.isEmpty() || type < 0 || type > 4)
        throw RequestError("Kullanıcı bilgileri geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {carino}).isValid())
        throw RequestError("Cari bulunamadı");
    if (scalar(db, "SELECT sirano FROM kullanici WHERE adi = ?", {name.toUpper()}).isValid())
        throw RequestError("Kullanıcı zaten var");
    // The next number is the highest plus one, or 1 for an empty table, read inside the same
    // transaction as the insert.
    const int next = scalar(db, "SELECT COALESCE(MAX(sirano), 0) + 1 FROM kullanici").toInt();
    // The name and password are stored in upper case, and the user starts active with version 5.
    exec(db, "INSERT INTO kullanici (sirano, adi, sifre, musteritipi, aktif, carino, surum) VALUES (?,?,?,?,1,?,5)",
         {next, name.toUpper(), password.toUpper(), type, carino});
    tx.commit();
    return next;
}

void Repository::setUserActive(const QString &name, bool active)
{
    QSqlDatabase db = m_db.connection();
    QSqlQuery q = exec(db, "UPDATE kullanici SET aktif = ? WHERE adi = ?", {active ? 1 : 0, name.toUpper()});
    // A name that matches no user raises an error instead of succeeding silently.
    if (q.numRowsAffected() < 1)
        throw RequestError("Kullanıcı bulunamadı");
}

Table Repository::users()
{
    // BILGISAYARLAR counts the computers registered to each user. The inner join leaves out users
    // whose account row is missing.
    auto t = queryTable(m_db.connection(),
                        {{"SIRANO", I}, {"ADI", S}, {"SIFRE", S}, {"MUSTERITIPI", I}, {"AKTIF", I}, {"CARINO", I}, {"CARIKOD", S},
                         {"BILGISAYARLAR", I}},
                        "SELECT u.sirano, u.adi, u.sifre, u.musteritipi, u.aktif, u.carino, c.carikod, "
                        "(SELECT COUNT(*) FROM bilgisayar b WHERE b.kullanici = u.sirano) FROM kullanici u "
                        "JOIN cari c ON c.carino = u.carino ORDER BY u.sirano");
    finish(*t);
    return t;
}

// ---- stock ----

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
    // A select made only of scalar subqueries, with no FROM, returns exactly one row even when the
    // account or the rates are missing; those columns are then null.
    if (q.next()) {
        p.iskonto = q.real(0);
        // When the account row is missing, the code stays the caller's hint.
        if (!q.isNull(1))
            carikod = q.text(1);
        p.usd = q.real(2);
        p.eur = q.real(3);
    }
    // Accounts whose code contains RAZ are priced from cost instead of the list price.
    p.fromCost = carikod.contains(QLatin1String("RAZ"));
    // User type 4 never gets campaign prices, matching campaignItems and badges.
    p.campaigns = userType != 4;
    // A missing, zero or negative rate becomes 1, so cost prices are not zeroed by an unset rate.
    if (p.usd <= 0) p.usd = 1;
    if (p.eur <= 0) p.eur = 1;
    return p;
}

// Stock rows priced for one customer: `rest` follows "SELECT <stock
// columns> FROM stok s" (conditions, order, limit).
static Table stockRows(Database &db, const Pricing &p, const QString &rest, const QVariantList &binds, bool replan = false)
{
    auto t = stockTable();
    Statement q = db.statement(QStringLiteral("SELECT %1 FROM stok s ").arg(QLatin1String(kStockColumns)) + rest, binds, replan);
    // The statement's row count, when it knows it, sizes the column reservations.
    RowWriter w(*t, q.rowsKnown());
    while (q.next())
        addStockRow(w, q, p);
    // The table is committed before finish, so it knows its row count when it moves to the first
    // row.
    w.commit();
    finish(*t);
    return t;
}

Table Repository::searchStock(const QString &text, const Session &s, int cap)
{
    auto t = stockTable();
    // The length is checked on the raw text, before normalisation.
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    const QString needle = normalizeSearchText(text);
    // Fewer than two characters after normalising gives an empty table, and no query runs.
    if (needle.size() < 2) {
        finish(*t);
        return t;
    }
    // A cap of zero or below means the default row cap.
    if (cap <= 0)
        cap = kSearchRowCap;
    const Pricing p = pricingFor(m_db, s.CARINO, s.MusteriTipi, s.carikod);
    // Exact numbers first, then numbers starting with the text, then matches
    // anywhere (descriptions included); the code keeps the order stable.
    const QString order = QStringLiteral(
        " ORDER BY CASE WHEN %1 > 0 THEN 0 WHEN %2 > 0 THEN 1 ELSE 2 END, s.finishkod, s.stokno LIMIT ?");
    QString sql;  // after "SELECT <stock columns> FROM stok s"
    QVariantList binds;
    // `exact` wraps the text in bars on both sides, and `prefix` puts a bar only before it. The
    // ORDER BY ranks rows whose numaralar contains `exact` first, then those containing `prefix`,
    // then the rest.
    const QString exact = QLatin1Char('|') + needle + QLatin1Char('|');
    const QString prefix = QLatin1Char('|') + needle;
    if (m_db.isPostgres()) {
        // The same capped candidates as on SQLite, through the pg_trgm indexes.
        auto likeOf = [](QString t) {
            // The backslash is escaped first, so the escapes added for % and _ are not doubled;
            // under LIKE's default backslash escape the text then matches literally.
            t.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("%"), QLatin1String("\\%"))
                .replace(QLatin1String("_"), QLatin1String("\\_"));
            return QLatin1Char('%') + t + QLatin1Char('%');
        };
        sql = QStringLiteral("WHERE s.stokno IN ("
                             "SELECT stokno FROM (SELECT stokno FROM stok WHERE numaralar LIKE ? LIMIT ?) a "
                             "UNION SELECT stokno FROM (SELECT stokno FROM stok WHERE numaralar LIKE ? LIMIT ?) b "
                             "UNION SELECT stokno FROM (SELECT stokno FROM stok WHERE arama LIKE ? LIMIT ?) c)")
            + order.arg(QStringLiteral("strpos(s.numaralar, ?)"), QStringLiteral("strpos(s.numaralar, ?)"));
        // Binds follow the placeholders: a pattern and the cap for each of the three candidate
        // sets, then the two rank texts and the final limit, nine in all.
        binds = {likeOf(exact), cap, likeOf(prefix), cap, likeOf(needle), cap, exact, prefix, cap};
    } else if (needle.size() >= 3) {
        // Candidates: exact numbers, number starts, and the first matches
        // anywhere in stock-number order, each capped; only these few rows
        // are read and ranked, so a three-letter text matching half of the
        // catalogue costs no more than a precise one. The trigram index takes
        // the texts as quoted phrases; quotes and bars were removed by the
        // normalisation, so nothing in them is syntax.
        sql = QStringLiteral("WHERE s.stokno IN ("
                             "SELECT id FROM (SELECT rowid AS id FROM stok_no_ara WHERE stok_no_ara MATCH ? LIMIT ?) "
                             "UNION SELECT id FROM (SELECT rowid AS id FROM stok_no_ara WHERE stok_no_ara MATCH ? LIMIT ?) "
                             "UNION SELECT id FROM (SELECT rowid AS id FROM stok_ara WHERE stok_ara MATCH ? LIMIT ?))")
            + order.arg(QStringLiteral("instr(s.numaralar, ?)"), QStringLiteral("instr(s.numaralar, ?)"));
        // Each MATCH text is sent as a quoted phrase of the bar-wrapped, bar-prefixed or plain
        // text.
        auto phrase = [](const QString &t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
        binds = {phrase(exact), cap, phrase(prefix), cap, phrase(needle), cap, exact, prefix, cap};
    } else {
        // Two-character texts scan arama with instr, because a trigram match needs at least three
        // characters. Four binds: the needle, the two rank texts and the cap.
        sql = QStringLiteral("WHERE instr(s.arama, ?) > 0") + order.arg(QStringLiteral("instr(s.numaralar, ?)"), QStringLiteral("instr(s.numaralar, ?)"));
        binds = {needle, exact, prefix, cap};
    }
    return stockRows(m_db, p, sql, binds, true);
}

Table Repository::searchGenuineList(const QString &text)
{
    auto t = makeTable({{"SIRANO", I}, {"KOD", S}, {"ACIKLAMA", S}, {"KDVHARIC", F}, {"KDVDAHIL", F}});
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    const QString needle = normalizeSearchText(text);
    if (needle.size() < 2) {
        finish(*t);
        return t;
    }
    // Substring search on the arama column, using strpos on PostgreSQL and instr on SQLite, capped
    // at kSearchRowCap rows in code order.
    QSqlQuery q = exec(m_db.connection(),
                       m_db.isPostgres()
                           ? QStringLiteral("SELECT sirano, kod, aciklama, fiyat, kdv FROM varoliste WHERE strpos(arama, ?) > 0 ORDER BY kod LIMIT ?")
                           : QStringLiteral("SELECT sirano, kod, aciklama, fiyat, kdv FROM varoliste WHERE instr(arama, ?) > 0 ORDER BY kod LIMIT ?"),
                       {needle, kSearchRowCap});
    while (q.next()) {
        const double f = q.value(3).toDouble();
        // KDVHARIC is the stored price, and KDVDAHIL adds the kdv percent: 50 at 20 gives 60.
        addRow(*t, {q.value(0), q.value(1), q.value(2), f, round2(f * (1 + q.value(4).toDouble() / 100.0))});
    }
    finish(*t);
    return t;
}

Table Repository::newItems(int carino)
{
    // Type 0 and no code hint, so campaign prices apply and the account's own code decides cost
    // pricing; the newest stock numbers come first.
    return stockRows(m_db, pricingFor(m_db, carino, 0, {}), QStringLiteral("WHERE s.yeni = 1 ORDER BY s.stokno DESC LIMIT ?"), {kSearchRowCap});
}

Table Repository::campaignItems(int carino, int userType)
{
    if (userType == 4) {  // these dealers do not take part in campaigns
        auto t = stockTable();
        finish(*t);
        return t;
    }
    // Sorted by finish code and capped like the other lists; badges caps its campaign count the
    // same way.
    return stockRows(m_db, pricingFor(m_db, carino, userType, {}), QStringLiteral("WHERE s.kampanya = 1 ORDER BY s.finishkod LIMIT ?"),
                     {kSearchRowCap});
}

// One item, priced as the session's customer sees it; an unknown number gives an empty table.
Table Repository::stockByNumber(int stokno, const Session &s)
{
    return stockRows(m_db, pricingFor(m_db, s.CARINO, s.MusteriTipi, s.carikod), QStringLiteral("WHERE s.stokno = ?"), {stokno});
}

QByteArray Repository::itemPicture(int stokno)
{
    // An unknown stock number gives no bytes, and no picture is looked up.
    if (!scalar(m_db.connection(), "SELECT stokno FROM stok WHERE stokno = ?", {stokno}).isValid())
        return {};
    return itemPictureJpeg(stokno);
}

// Turns a stock table into maps with the key names the client's item objects use. Columns are read
// by name, so this works on any stockTable result.
QList<QVariantMap> Repository::stockObjects(const Table &t)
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
        // KDV is sent as a floating-point number, although the column holds an integer.
        m[QStringLiteral("KDV")] = v("KDV").toDouble();
        m[QStringLiteral("AlinanSiparis")] = v("ALINANSIPARIS");
        m[QStringLiteral("AnaGrup")] = v("ANAGRUP");
        m[QStringLiteral("Kod")] = v("FINISHKOD");
        m[QStringLiteral("ListeFiyati")] = v("LISTEFIYATI");
        m[QStringLiteral("NetFiyat")] = v("NETFIYAT");
        // Isk1 and IndirimOran both carry the discount shown, and Departman and DpKod both carry
        // the department code.
        m[QStringLiteral("Isk1")] = v("INDIRIM");
        m[QStringLiteral("KDVliFiyat")] = v("KDVDAHIL");
        m[QStringLiteral("OzelKod")] = v("OZELKOD");
        m[QStringLiteral("Kampnayali")] = v("K");
        m[QStringLiteral("Barkod")] = v("BARKOD");
        m[QStringLiteral("IndirimOran")] = v("INDIRIM");
        m[QStringLiteral("Kalan")] = v("KALAN");
        m[QStringLiteral("UreticiKod")] = v("URETICIKODU");
        // A campaign item sends its net price as the campaign price; other items send 0.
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

// ---- basket ----

Table Repository::basket(int carino)
{
    auto t = lineTable();
    // Twelve basket columns come before kLineColumns, hence the base of 12. The inner joins drop
    // lines whose stock or account row is missing; the outer join keeps lines whose user is
    // unknown.
    Statement q = m_db.statement(
                       QStringLiteral("SELECT b.sec, b.sirano, b.carino, b.tarih, b.saat, b.barkod, b.stokadi, b.miktar, b.fiyat, b.indirim, "
                                      "b.kdv, b.verenid, %1 FROM sepet b JOIN stok s ON s.stokno = b.stokno JOIN cari c ON c.carino = b.carino "
                                      "LEFT JOIN kullanici u ON u.sirano = b.verenid WHERE b.carino = ? ORDER BY b.sirano")
                           .arg(QLatin1String(kLineColumns)),
                       {carino});
    RowWriter w(*t, q.rowsKnown());
    while (q.next()) {
        LineValues v;
        // sec and sirano, columns 0 and 1, are read here, because readLineColumns starts at 2.
        v.sec = int(q.integer(0));
        v.sirano = int(q.integer(1));
        readLineColumns(q, v);
        addLineRow(w, q, 12, v);
    }
    w.commit();
    finish(*t);
    return t;
}

int Repository::basketAdd(const Session &s, const BasketLineInput &in)
{
    // Every value is checked before a connection is taken or a transaction opened.
    requirePositiveQuantity(in.miktar);
    requireSanePrice(in.fiyat, in.indirim);
    // The KDV percent must be from 0 to 100, like the discount.
    if (!std::isfinite(in.kdv) || in.kdv < 0 || in.kdv > 100)
        throw RequestError("KDV oranı geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {in.carino}).isValid())
        throw RequestError("Cari bulunamadı");
    // The stock name is fetched both to prove the item exists and to stand in for an empty line
    // name.
    const QVariant stok = scalar(db, "SELECT adi FROM stok WHERE stokno = ?", {in.stokno});
    if (!stok.isValid())
        throw RequestError("Stok bulunamadı");
    // Texts are cut to 64 and 200 characters, a giver of 0 means the session's user, and new lines
    // start selected.
    exec(db, "INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, sec, tarih, saat) "
             "VALUES (?,?,?,?,?,?,?,?,?,1,?,?)",
         {in.carino, in.stokno, in.barkod.left(64), in.stokadi.isEmpty() ? stok.toString() : in.stokadi.left(200), in.miktar, in.kdv,
          in.fiyat, in.indirim, in.verenid ? in.verenid : s.Sirano, today(), nowTime()});
    tx.commit();
    // Returns 1 on every success; failures throw.
    return 1;
}

int Repository::basketUpdate(const Session &s, const BasketLineInput &in, int line)
{
    requirePositiveQuantity(in.miktar);
    requireSanePrice(in.fiyat, in.indirim);
    QSqlDatabase db = m_db.connection();
    // The line is matched on both its number and the input's account, so a line number from
    // another account changes nothing and 0 is returned.
    QSqlQuery q = exec(db, "UPDATE sepet SET miktar = ?, fiyat = ?, indirim = ?, verenid = ? WHERE sirano = ? AND carino = ?",
                       {in.miktar, in.fiyat, in.indirim, in.verenid ? in.verenid : s.Sirano, line, in.carino});
    return q.numRowsAffected() > 0 ? 1 : 0;
}

int Repository::basketClear(const Session &s)
{
    // Returns how many lines were removed, 0 for an empty basket.
    QSqlQuery q = exec(m_db.connection(), "DELETE FROM sepet WHERE carino = ?", {s.CARINO});
    return q.numRowsAffected();
}

int Repository::basketDeleteLine(const Session &s, int line)
{
    QSqlQuery q = exec(m_db.connection(), "DELETE FROM sepet WHERE sirano = ? AND carino = ?", {line, s.CARINO});
    return q.numRowsAffected() > 0 ? 1 : 0;
}

void Repository::basketSelect(int line, int selected)
{
    // Any non-zero `selected` stores 1. saveOrder takes only the lines stored as 1.
    exec(m_db.connection(), "UPDATE sepet SET sec = ? WHERE sirano = ?", {selected ? 1 : 0, line});
}

int Repository::basketCount(const Session &s)
{
    return scalar(m_db.connection(), "SELECT COUNT(*) FROM sepet WHERE carino = ?", {s.CARINO}).toInt();
}

bool Repository::saveOrder(const Session &s, const OrderInput &in)
{
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    // An unknown account, delivery mode or cargo type returns false before anything is written.
    if (!scalar(db, "SELECT carino FROM cari WHERE carino = ?", {in.carino}).isValid())
        return false;
    if (!scalar(db, "SELECT id FROM teslim WHERE id = ?", {in.teslim}).isValid()
        || !scalar(db, "SELECT id FROM kargotipi WHERE id = ?", {in.kargo}).isValid())
        return false;
    // The order takes exactly the lines seen here: a line added by another
    // caller meanwhile stays in the basket (on PostgreSQL each statement sees
    // newly committed rows, so a second "WHERE sec = 1" could pick it up and
    // delete it unsaved).
    QList<int> taken;
    {
        // On PostgreSQL, FOR UPDATE also locks the chosen lines until the transaction ends, so a
        // concurrent change to them waits for this order.
        QSqlQuery q = exec(db,
                           m_db.isPostgres() ? QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano FOR UPDATE")
                                             : QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND sec = 1 ORDER BY sirano"),
                           {in.carino});
        while (q.next())
            taken << q.value(0).toInt();
    }
    // No selected lines means nothing to order, and false is returned.
    if (taken.isEmpty())
        return false;
    // RETURNING gives the new order number, which becomes the siparisno of each copied line. The
    // order starts in state 0, Alındı.
    const QVariant id = scalar(db,
                               QStringLiteral("INSERT INTO siparis (carino, tarih, saat, durum, teslimid, kargoid, kargofirma, aciklama, verenid) "
                                              "VALUES (?,?,?,0,?,?,?,?,?) RETURNING sirano"),
                               {in.carino, today(), nowTime(), in.teslim, in.kargo, in.kargoFirma, in.aciklama.left(1000),
                                in.verenid ? in.verenid : s.Sirano});
    // Each line is copied and then deleted by its own number, so only the lines in `taken` leave
    // the basket; sepetsirano keeps the basket number on the order line.
    for (int line : taken) {
        exec(db, "INSERT INTO siparissatir (siparisno, stokno, barkod, stokadi, miktar, teslimedilen, kdv, fiyat, indirim, verenid, sepetsirano) "
                 "SELECT ?, stokno, barkod, stokadi, miktar, 0, kdv, fiyat, indirim, verenid, sirano FROM sepet WHERE sirano = ?",
             {id, line});
        exec(db, "DELETE FROM sepet WHERE sirano = ?", {line});
    }
    // Fault injection for the crash test: the process dies with the order
    // written but not committed.
    static const bool crashBeforeCommit = qEnvironmentVariableIsSet("VARO_CRASH_BEFORE_ORDER_COMMIT");
    if (crashBeforeCommit)
        std::abort();
    // The order header, its lines and the basket deletions are committed together.
    tx.commit();
    return true;
}

// ---- delivery ----

Table Repository::deliveryModes()
{
    // Delivery modes by id; saveOrder accepts only ids listed here.
    auto t = queryTable(m_db.connection(), {{"ID", I}, {"ADI", S}}, "SELECT id, adi FROM teslim ORDER BY id");
    finish(*t);
    return t;
}

Table Repository::cargoTypes()
{
    auto t = queryTable(m_db.connection(), {{"ID", I}, {"ADI", S}}, "SELECT id, adi FROM kargotipi ORDER BY id");
    finish(*t);
    return t;
}

Table Repository::carriers(int cargoType)
{
    // Only carriers of the given cargo type; UYARI is passed along as stored.
    auto t = queryTable(m_db.connection(), {{"SIRANO", I}, {"ADI", S}, {"UYARI", S}},
                        "SELECT sirano, adi, uyari FROM kargofirma WHERE tip = ? ORDER BY sirano", {cargoType});
    finish(*t);
    return t;
}

// ---- history ----

Table Repository::previousOrders(int carino)
{
    // One header row per order of the account; its money columns come from the order's lines.
    auto t = makeTable({{"CARINO", I}, {"IDNO", I}, {"TARIH", D}, {"KUR", S}, {"KURTL", F}, {"VERENIDNO", I}, {"KARGO", S},
                        {"TESLIM", S}, {"VEREN", S}, {"CARIKOD", S}, {"CARIADI", S}, {"VERGI", F}, {"NETTUTAR", F}, {"TUTAR", F},
                        {"DURUM", S}, {"KARGOADI", S}, {"VERENINNOTU", S}, {"ALANNOTU", S}, {"SATICINOTU", S}, {"SAAT", S},
                        {"ACIKLAMA", S}, {"KARGOID", I}, {"TESLIMID", I}});
    // Header totals are the sums of the rounded line figures the order's
    // detail shows, so the two never differ by a cent.
    struct Sums {
        double vergi = 0, net = 0, tutar = 0;
    };
    // Sums keyed by order number, built before the headers are read.
    QHash<int, Sums> sums;
    {
        QSqlQuery l = exec(m_db.connection(),
                           "SELECT l.siparisno, l.miktar, l.fiyat, l.indirim, l.kdv FROM siparissatir l "
                           "JOIN siparis o ON o.sirano = l.siparisno WHERE o.carino = ?",
                           {carino});
        while (l.next()) {
            const double miktar = l.value(1).toDouble(), fiyat = l.value(2).toDouble();
            // Uses the same rounding chain as addLineRow: the unit net to the cent, then the line
            // net, then tax on the line net.
            const double netBirim = round2(fiyat * (1 - l.value(3).toDouble() / 100.0));
            const double net = round2(miktar * netBirim);
            Sums &x = sums[l.value(0).toInt()];
            x.tutar += round2(miktar * fiyat);
            x.net += net;
            x.vergi += round2(net * l.value(4).toDouble() / 100.0);
        }
    }
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.carino, o.sirano, o.tarih, o.verenid, k.adi, t.adi, COALESCE(u.adi, ''), c.carikod, c.cariadi, "
                       "o.durum, COALESCE(f.adi, ''), o.aciklama, o.bizimmesaj, o.saticinotu, o.saat, o.kargoid, o.teslimid "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino LEFT JOIN kargotipi k ON k.id = o.kargoid "
                       "LEFT JOIN teslim t ON t.id = o.teslimid LEFT JOIN kullanici u ON u.sirano = o.verenid "
                       "LEFT JOIN kargofirma f ON f.sirano = o.kargofirma "
                       "WHERE o.carino = ? ORDER BY o.tarih DESC, o.sirano DESC",
                       {carino});
    while (q.next()) {
        // An order with no lines gets zero sums from the hash's default value.
        const Sums x = sums.value(q.value(1).toInt());
        // The currency is fixed to TL at rate 1. The order's aciklama fills both VERENINNOTU and
        // ACIKLAMA, and bizimmesaj goes to ALANNOTU.
        addRow(*t, {q.value(0), q.value(1), serialOf(q.value(2).toString()), QStringLiteral("TL"), 1.0, q.value(3), q.value(4),
                    q.value(5), q.value(6), q.value(7), q.value(8), round2(x.vergi), round2(x.net), round2(x.tutar),
                    orderStateName(q.value(9).toInt()), q.value(10), q.value(11), q.value(12), q.value(13), q.value(14),
                    q.value(11), q.value(15), q.value(16)});
    }
    finish(*t);
    return t;
}

// Fills `t`, a lineTable, with the order lines matching `where`, newest orders first. `where` must
// be a complete condition, because the open-only filter is appended after it with AND.
static void fillOrderLines(Database &database, DataSet &t, const QString &where, const QVariantList &binds, bool openOnly)
{
    // With 18 columns before kLineColumns, its 21 columns take indexes 18 to 38, and the first
    // price lands at 39; a line that was never re-priced reports its current price there.
    Statement q = database.statement(
                       QStringLiteral("SELECT l.sirano, l.siparisno, o.carino, o.tarih, o.saat, l.barkod, l.stokadi, l.miktar, l.fiyat, "
                                      "l.indirim, l.kdv, l.verenid, l.teslimedilen, o.teslimid, o.kargoid, o.aciklama, "
                                      "COALESCE(te.adi, ''), COALESCE(kt.adi, ''), %1, COALESCE(l.ilkfiyat, l.fiyat) FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno "
                                      "JOIN stok s ON s.stokno = l.stokno JOIN cari c ON c.carino = o.carino LEFT JOIN kullanici u ON u.sirano = l.verenid "
                                      "LEFT JOIN teslim te ON te.id = o.teslimid LEFT JOIN kargotipi kt ON kt.id = o.kargoid WHERE %2 %3 "
                                      "ORDER BY o.tarih DESC, l.siparisno DESC, l.sirano")
                           .arg(QLatin1String(kLineColumns), where,
                                openOnly ? QStringLiteral("AND l.miktar > l.teslimedilen AND o.durum < 5") : QString()),
                       binds);
    RowWriter w(t, q.rowsKnown());
    while (q.next()) {
        LineValues v;
        v.sirano = int(q.integer(0));
        v.siparisno = int(q.integer(1));
        // IDNO carries the order number on order lines.
        v.idno = v.siparisno;
        readLineColumns(q, v);
        v.teslimedilen = q.real(12);
        v.teslimid = int(q.integer(13));
        v.kargoid = int(q.integer(14));
        v.aciklama = q.text(15);
        v.teslim = q.text(16);
        v.kargo = q.text(17);
        v.ilkfiyat = q.real(39);
        // Every order line shows its open quantity as KALAN, whether or not only open lines were
        // asked for.
        v.openQuantity = true;
        addLineRow(w, q, 18, v);
    }
    w.commit();
    finish(t);
}

Table Repository::orderLines(int carino, int order)
{
    auto t = lineTable();
    // With an account number, the line must belong to one of that account's orders; with 0 or
    // below, any order's lines are returned.
    if (carino > 0)
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ? AND o.carino = ?"), {order, carino}, false);
    else
        fillOrderLines(m_db, *t, QStringLiteral("l.siparisno = ?"), {order}, false);
    return t;
}

OrderFooter Repository::orderFooter(int order)
{
    OrderFooter f;
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.aciklama, o.durum, COALESCE(u.adi, ''), COALESCE(k.adi, ''), o.bizimmesaj, COALESCE(t.adi, ''), "
                       "COALESCE(kt.adi, ''), o.saticinotu FROM siparis o LEFT JOIN kullanici u ON u.sirano = o.verenid "
                       "LEFT JOIN kargofirma k ON k.sirano = o.kargofirma LEFT JOIN teslim t ON t.id = o.teslimid "
                       "LEFT JOIN kargotipi kt ON kt.id = o.kargoid WHERE o.sirano = ?",
                       {order});
    // For an unknown order, the footer is returned as constructed.
    if (q.next()) {
        f.SizinMesaj = q.value(0).toString();
        f.Durumu = orderStateName(q.value(1).toInt());
        f.Veren = q.value(2).toString();
        f.Kargo = q.value(3).toString();
        f.BizimMesaj = q.value(4).toString();
        f.TeslimCinsi = q.value(5).toString();
        f.KargoCinsi = q.value(6).toString();
        f.SaticiNotu = q.value(7).toString();
    }
    return f;
}

Table Repository::statement(int carino, double fromSerial, double toSerial)
{
    auto t = makeTable({{"CARINO", I}, {"TARIH", D}, {"TURADI", S}, {"EVRAK", S}, {"BORC", F}, {"ALACAK", F}, {"KUR", S},
                        {"BAKIYE", F}, {"D", S}, {"IDNO", I}, {"ACIKLAMA", S}, {"VADE", D}, {"EVRAKNO", S}});
    QString where = QStringLiteral("carino = ?");
    QVariantList binds{carino};
    // Each bound is added only when given, so 0 leaves that side open.
    if (fromSerial > 0) {
        where += QStringLiteral(" AND tarih >= ?");
        binds << isoOf(fromSerial);
    }
    if (toSerial > 0) {
        where += QStringLiteral(" AND tarih <= ?");
        binds << isoOf(toSerial);
    }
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
        balance = round2(balance + q.value(4).toDouble() - q.value(5).toDouble());
        const QString mark = balance > 0 ? QStringLiteral("B") : balance < 0 ? QStringLiteral("A") : QStringLiteral(" ");
        // A balance that rounds to zero is stored as plain 0.0 with a blank mark, so a -0.0 from
        // rounding is never sent; EVRAK and EVRAKNO both carry the document number.
        addRow(*t, {q.value(0), serialOf(q.value(1).toString()), q.value(2), q.value(3), q.value(4), q.value(5), QStringLiteral("TL"),
                    balance == 0 ? 0.0 : balance, mark, q.value(6), q.value(7), serialOf(q.value(8).toString()), q.value(3)});
    }
    finish(*t);
    return t;
}

Table Repository::statementOpening(int carino, double beforeSerial)
{
    auto t = makeTable({{"CARINO", I}, {"BORC", F}, {"ALACAK", F}, {"BAKIYE", F}});
    // Counts only movements strictly before the day, so a statement starting on that day picks up
    // where this balance ends.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT COALESCE(SUM(borc), 0), COALESCE(SUM(alacak), 0) FROM hareket WHERE carino = ? AND tarih < ?",
                       {carino, isoOf(beforeSerial)});
    // The balance is taken from the unrounded sums and then rounded: 1000.00 debit and 250.50
    // credit give 749.50. An account with no movements still gets a row of zeros.
    if (q.next())
        addRow(*t, {carino, round2(q.value(0).toDouble()), round2(q.value(1).toDouble()),
                    round2(q.value(0).toDouble() - q.value(1).toDouble())});
    finish(*t);
    return t;
}

Table Repository::invoiceLines(int carino, int idno)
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
    // The invoice must belong to the account, so another account's idno gives an empty table.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT h.idno, h.carino, h.tarih, h.evrakno, h.turadi, c.carikod, c.cariadi, COALESCE(t.adi, ''), s.barkod, "
                       "s.finishkod, s.oem1, s.adi, s.marka, s.model, s.anagrup, s.ozelkod, s.dpkod, s.pkod, s.ureticikodu, s.birim, "
                       "f.kdv, f.miktar, f.fiyat, f.indirim, h.vade FROM faturasatir f JOIN hareket h ON h.idno = f.idno "
                       "JOIN stok s ON s.stokno = f.stokno JOIN cari c ON c.carino = h.carino LEFT JOIN satici t ON t.saticino = h.saticino "
                       "WHERE f.idno = ? AND h.carino = ? ORDER BY f.sirano",
                       {idno, carino});
    while (q.next()) {
        const double miktar = q.value(21).toDouble(), fiyat = q.value(22).toDouble(), ind = q.value(23).toDouble(), kdv = q.value(20).toDouble();
        // Rounded as in addLineRow: the line total, the unit net price, the line net, then tax on
        // the net.
        const double tutar = round2(miktar * fiyat), netBirim = round2(fiyat * (1 - ind / 100.0)), net = round2(miktar * netBirim);
        const double vergi = round2(net * kdv / 100.0), tarih = serialOf(q.value(2).toString());
        // The term travels as days from the invoice date, its kind as the movement's name.
        const int vadeGun = int(std::lround(serialOf(q.value(24).toString()) - tarih));
        // Only one discount rate exists, so the other seven are 0. The currency figures repeat the
        // TL figures at rate 1, and TOPLAM is the net plus tax.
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

Table Repository::invoiceFooter(int idno)
{
    auto t = makeTable({{"TOPLAM", F}, {"TOPLAMINDIRIM", F}, {"MATRAH", F}, {"KDVTUTAR", F}, {"KDVDAHIL", F}});
    QSqlQuery q = exec(m_db.connection(), "SELECT miktar, fiyat, indirim, kdv FROM faturasatir WHERE idno = ?", {idno});
    double toplam = 0, matrah = 0, kdvt = 0;
    bool any = false;
    while (q.next()) {
        any = true;
        // Per line: the gross to the cent, the net from the rounded unit net price, and tax on the
        // rounded net.
        const double tutar = round2(q.value(0).toDouble() * q.value(1).toDouble());
        const double net = round2(q.value(0).toDouble() * round2(q.value(1).toDouble() * (1 - q.value(2).toDouble() / 100.0)));
        toplam += tutar;
        matrah += net;
        kdvt += round2(net * q.value(3).toDouble() / 100.0);
    }
    // An invoice with no lines gives an empty table rather than a row of zeros. TOPLAMINDIRIM is
    // the gross minus the taxable base: 100 and 90 give 10.
    if (any)
        addRow(*t, {round2(toplam), round2(toplam - matrah), round2(matrah), round2(kdvt), round2(matrah + kdvt)});
    finish(*t);
    return t;
}

Table Repository::collection(int idno)
{
    // The collection dialog binds these names as they are, letters and blanks included.
    auto t = makeTable({{"Tarih", D}, {"Türü", S}, {"Cins", S}, {"Vade", D}, {"Tutar", F}, {"Açıklama", S}, {"EvrakNo", S},
                        {"Ref", S}, {"Saat", S}, {"Kur", S}, {"KurTL", F}, {"Döviz Tutar", F}});
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT h.idno, h.tarih, h.vade, h.evrakno, h.turadi, h.aciklama, h.borc, h.alacak "
                       "FROM hareket h WHERE h.idno = ?",
                       {idno});
    while (q.next()) {
        // The amount is the movement's debit plus its credit, to the cent. The kind is always
        // Nakit, the reference is the movement number, and the time is fixed.
        const double tutar = round2(q.value(6).toDouble() + q.value(7).toDouble());
        addRow(*t, {serialOf(q.value(1).toString()), q.value(4), QStringLiteral("Nakit"), serialOf(q.value(2).toString()), tutar,
                    q.value(5), q.value(3), QString::number(q.value(0).toInt()), QStringLiteral("12:00:00"),
                    QStringLiteral("TL"), 1.0, tutar});
    }
    finish(*t);
    return t;
}

Table Repository::openBalances(int carino)
{
    auto t = lineTable(true);
    // Only open lines: quantity above what was delivered, in orders below state 5.
    fillOrderLines(m_db, *t, QStringLiteral("o.carino = ?"), {carino}, true);
    return t;
}

Table Repository::allOrdersOf(int carino, int stokno)
{
    auto t = lineTable(true);
    // Item 0 stands for every item.
    if (stokno == 0)
        fillOrderLines(m_db, *t, QStringLiteral("o.carino = ?"), {carino}, false);
    else
        fillOrderLines(m_db, *t, QStringLiteral("o.carino = ? AND l.stokno = ?"), {carino, stokno}, false);
    return t;
}

int Repository::balanceReduce(const Session &s, int stokno, int orderLine, double newQuantity)
{
    // Zero is allowed; it closes the line's open balance.
    if (!std::isfinite(newQuantity) || newQuantity < 0)
        throw RequestError("Miktar geçersiz");
    QSqlDatabase db = m_db.connection();
    Transaction tx(db);
    // The stock number is bound twice. 0 accepts the line whatever its item, any other number
    // requires that item, and the line must also belong to the session's account.
    QSqlQuery q = exec(db,
                       "SELECT l.miktar, l.teslimedilen FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno "
                       "WHERE l.sirano = ? AND o.carino = ? AND (? = 0 OR l.stokno = ?)",
                       {orderLine, s.CARINO, stokno, stokno});
    if (!q.next())
        throw RequestError("Sipariş satırı bulunamadı");
    // Example: with 4 delivered, a new open quantity of 3 stores 7 as the ordered quantity.
    const double delivered = q.value(1).toDouble();
    // The open balance can shrink to nothing, never below what was delivered.
    exec(db, "UPDATE siparissatir SET miktar = ? WHERE sirano = ?", {delivered + newQuantity, orderLine});
    tx.commit();
    return 1;
}

int Repository::balanceReprice(const Session &s, int orderLine, double price, double discount)
{
    requireSanePrice(price, discount);
    // Only users of type 2 may re-price.
    if (s.MusteriTipi != 2)
        throw RequestError("Bu işlem için yetkiniz yok");
    // SET expressions read the row's old values, so ilkfiyat keeps the price from before the first
    // re-price, and later re-prices leave it unchanged.
    QSqlQuery q = exec(m_db.connection(),
                       "UPDATE siparissatir SET ilkfiyat = COALESCE(ilkfiyat, fiyat), fiyat = ?, indirim = ? WHERE sirano = ? AND siparisno IN "
                       "(SELECT sirano FROM siparis WHERE carino = ?)",
                       {price, discount, orderLine, s.CARINO});
    // An unknown line, or a line of another account, affects no row and is reported as not found.
    if (q.numRowsAffected() < 1)
        throw RequestError("Sipariş satırı bulunamadı");
    return 1;
}

// ---- representatives ----

Table Repository::customers(const Session &s, const QString &text)
{
    auto t = makeTable({{"CARINO", I}, {"CARIKOD", S}, {"CARIADI", S}, {"ADRES1", S}, {"ADRES2", S}, {"ILCE", S}, {"IL", S},
                        {"TEL1", S}, {"TEL2", S}, {"GSM", S}, {"FAX1", S}, {"FAX2", S}, {"VERGIDAIRESI", S}, {"VERGINO", S},
                        {"YETKILI", S}, {"EMAIL", S}, {"ANAGRUP", S}, {"ALTGRUP", S}, {"OZELKOD", S}, {"TLBAKIYE", F},
                        {"SATICISI", S}, {"VADE", I}, {"VADEKONTROLAY", I}, {"VADEKONTROLGUN", I}, {"KOD1", S}, {"KOD5", S},
                        {"SEPET", I}});
    if (text.size() > kMaxSearchLength)
        throw RequestError("Arama metni çok uzun");
    // Matching is done in upper case; an empty text lists every customer, up to the limit.
    const QString pat = text.trimmed().toUpper();
    QString where = QStringLiteral("1 = 1");
    QVariantList binds;
    if (!pat.isEmpty()) {
        where = m_db.isPostgres() ? QStringLiteral("(strpos(upper(c.cariadi), ?) > 0 OR strpos(upper(c.carikod), ?) > 0)")
                                  : QStringLiteral("(instr(upper(c.cariadi), ?) > 0 OR instr(upper(c.carikod), ?) > 0 OR instr(c.cariadi, ?) > 0)");
        // SQLite's upper() folds only ASCII letters, so on SQLite the raw name is also tested
        // against the Qt-upper-cased text, to catch names stored with non-ASCII capitals; that
        // adds a third bind.
        binds << pat << pat;
        if (!m_db.isPostgres())
            binds << pat;
    }
    // Representatives (type 1) see their own customers; type 2 sees all.
    if (s.MusteriTipi == 1 && s.SaticiNo > 0) {
        where += QStringLiteral(" AND c.saticino = ?");
        binds << s.SaticiNo;
    }
    // At most 1000 customers, ordered by name.
    QSqlQuery q = exec(m_db.connection(),
                       QStringLiteral("SELECT c.carino, c.carikod, c.cariadi, c.adres1, c.adres2, c.ilce, c.sehir, c.tel1, c.tel2, c.gsm, "
                                      "c.fax1, c.fax2, c.vergidairesi, c.vergino, c.yetkili, c.email, c.anagrup, c.altgrup, c.ozelkod, "
                                      "COALESCE((SELECT SUM(borc - alacak) FROM hareket h WHERE h.carino = c.carino), 0), COALESCE(t.adi, ''), c.vade, "
                                      "(SELECT COUNT(*) FROM sepet b WHERE b.carino = c.carino) "
                                      "FROM cari c LEFT JOIN satici t ON t.saticino = c.saticino WHERE %1 ORDER BY c.cariadi LIMIT 1000")
                           .arg(where),
                       binds);
    // TLBAKIYE is all-time debits minus credits, to the cent. KOD1 repeats the code, VADEKONTROLAY
    // is 0, VADEKONTROLGUN repeats the term, and SEPET is the basket line count.
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), q.value(8), q.value(9),
                    q.value(10), q.value(11), q.value(12), q.value(13), q.value(14), q.value(15), q.value(16), q.value(17), q.value(18),
                    round2(q.value(19).toDouble()), q.value(20), q.value(21), 0, q.value(21), q.value(1), QString(), q.value(22)});
    finish(*t);
    return t;
}

StateCounts Repository::stateCounts(const Session &s)
{
    StateCounts c;
    // Counts over all orders. A state outside 0 to 5 is not counted, and a state with no orders
    // keeps the StateCounts default.
    QSqlQuery q = exec(m_db.connection(), "SELECT durum, COUNT(*) FROM siparis GROUP BY durum");
    while (q.next()) {
        const int n = q.value(1).toInt();
        switch (q.value(0).toInt()) {
        case 0: c.Alindi = n; break;
        case 1: c.Onaylandi = n; break;
        case 2: c.Goruldu = n; break;
        case 3: c.ParcaliHazirlandi = n; break;
        case 4: c.Hazirlandi = n; break;
        case 5: c.SevkEdildi = n; break;
        }
    }
    Q_UNUSED(s);
    return c;
}

Table Repository::customersByState(const Session &s, int state)
{
    auto t = makeTable({{"CARINO", I}, {"CARIKOD", S}, {"CARIADI", S}, {"IDNO", I}, {"TARIH", D}, {"DURUM", S}, {"TUTAR", F},
                        {"SATICISI", S}, {"SEPET", I}});
    // TUTAR is summed in SQL from unrounded line values and rounded once, so it can differ by
    // cents from the header totals of previousOrders.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT c.carino, c.carikod, c.cariadi, o.sirano, o.tarih, o.durum, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0), "
                       "COALESCE(t.adi, ''), (SELECT COUNT(*) FROM sepet b WHERE b.carino = c.carino) "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino LEFT JOIN satici t ON t.saticino = c.saticino "
                       "WHERE o.durum = ? ORDER BY o.tarih DESC, o.sirano DESC LIMIT 1000",
                       {state});
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), serialOf(q.value(4).toString()), orderStateName(q.value(5).toInt()),
                    round2(q.value(6).toDouble()), q.value(7), q.value(8)});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

Table Repository::ordersReport(const Session &s, double fromSerial, double toSerial)
{
    auto t = makeTable({{"IDNO", I}, {"TARIH", D}, {"CARIKOD", S}, {"CARIADI", S}, {"DURUM", S}, {"TUTAR", F}});
    // Both day bounds are included; orders are listed by day, then by number.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT o.sirano, o.tarih, c.carikod, c.cariadi, o.durum, "
                       "COALESCE((SELECT SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) FROM siparissatir l WHERE l.siparisno = o.sirano), 0) "
                       "FROM siparis o JOIN cari c ON c.carino = o.carino WHERE o.tarih >= ? AND o.tarih <= ? ORDER BY o.tarih, o.sirano",
                       {isoOf(fromSerial), isoOf(toSerial)});
    while (q.next())
        addRow(*t, {q.value(0), serialOf(q.value(1).toString()), q.value(2), q.value(3), orderStateName(q.value(4).toInt()),
                    round2(q.value(5).toDouble())});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

Table Repository::bestSellers(const Session &s, double fromSerial, double toSerial)
{
    auto t = makeTable({{"STOKNO", I}, {"FINISHKOD", S}, {"ADI", S}, {"MARKA", S}, {"MIKTAR", F}, {"TUTAR", F}});
    // The hundred items with the largest ordered quantity in the range, ties broken by stock
    // number. The quantities are the ordered amounts, whatever has been delivered.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT s.stokno, s.finishkod, s.adi, s.marka, SUM(l.miktar), SUM(l.miktar * l.fiyat * (1 - l.indirim / 100.0)) "
                       "FROM siparissatir l JOIN siparis o ON o.sirano = l.siparisno JOIN stok s ON s.stokno = l.stokno "
                       "WHERE o.tarih >= ? AND o.tarih <= ? GROUP BY s.stokno, s.finishkod, s.adi, s.marka "
                       "ORDER BY SUM(l.miktar) DESC, s.stokno LIMIT 100",
                       {isoOf(fromSerial), isoOf(toSerial)});
    while (q.next())
        addRow(*t, {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), round2(q.value(5).toDouble())});
    Q_UNUSED(s);
    finish(*t);
    return t;
}

// ---- showcase and messages ----

QString Repository::setting(const QString &key, const QString &fallback)
{
    const QVariant v = scalar(m_db.connection(), "SELECT deger FROM ayar WHERE anahtar = ?", {key});
    // Returns the fallback when scalar gives no valid value for the key.
    return v.isValid() ? v.toString() : fallback;
}

QByteArray Repository::bannerGif()
{
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // resource is registered before the first read.
    static const bool once = (initServerResources(), true);
    Q_UNUSED(once);
    QFile f(QStringLiteral(":/orderserver/banner.gif"));
    // A resource that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Repository::tickerText() { return setting(QStringLiteral("kayanyazi")); }

std::pair<double, double> Repository::rates()
{
    // Missing rates read as 0 here, unlike pricingFor, which turns them into 1.
    return {setting(QStringLiteral("usd"), QStringLiteral("0")).toDouble(), setting(QStringLiteral("eur"), QStringLiteral("0")).toDouble()};
}

Table Repository::badges(const Session &s)
{
    // Columns 0-4: basket lines, new items, campaign items, announcements,
    // balance (a floating-point number).
    auto t = makeTable({{"SEPET", I}, {"YENI", I}, {"KAMPANYA", I}, {"DUYURU", I}, {"BAKIYE", F}});
    QSqlDatabase db = m_db.connection();
    const int sepet = scalar(db, "SELECT COUNT(*) FROM sepet WHERE carino = ?", {s.CARINO}).toInt();
    // The new and campaign counts are capped at the row cap, because newItems and campaignItems
    // never list more. Type 4 gets a campaign count of 0, matching its empty campaign list.
    const int yeni = std::min(kSearchRowCap, scalar(db, "SELECT COUNT(*) FROM stok WHERE yeni = 1").toInt());
    const int kamp = s.MusteriTipi == 4 ? 0 : std::min(kSearchRowCap, scalar(db, "SELECT COUNT(*) FROM stok WHERE kampanya = 1").toInt());
    const int duyuru = scalar(db, "SELECT COUNT(*) FROM duyuru").toInt();
    // The balance over all movements of the session's account, debit minus credit.
    const double bakiye = scalar(db, "SELECT COALESCE(SUM(borc - alacak), 0) FROM hareket WHERE carino = ?", {s.CARINO}).toDouble();
    addRow(*t, {sepet, yeni, kamp, duyuru, round2(bakiye)});
    finish(*t);
    return t;
}

QList<OpeningScreen> Repository::openingScreens(bool openingOnly)
{
    QList<OpeningScreen> out;
    // openingOnly keeps only the entries flagged for the opening; both lists come in number order.
    QSqlQuery q = exec(m_db.connection(),
                       openingOnly ? QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyuru WHERE acilis = 1 ORDER BY sirano")
                                   : QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyuru ORDER BY sirano"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

Table Repository::openingScreensTable()
{
    auto t = makeTable({{"SIRANO", I}, {"RESIM", S}, {"BASLIK", S}, {"ARAMA", S}});
    for (const OpeningScreen &o : openingScreens(false))
        addRow(*t, {o.SiraNo, o.Resim, o.Baslik, o.Arama});
    finish(*t);
    return t;
}

Table Repository::announcements()
{
    auto t = makeTable({{"SIRANO", I}, {"BASLIK", S}, {"ARAMA", S}});
    // The same entries as the opening-screens table, without the picture.
    for (const OpeningScreen &o : openingScreens(false))
        addRow(*t, {o.SiraNo, o.Baslik, o.Arama});
    finish(*t);
    return t;
}

QVariantMap Repository::customerInfo(int carino, const QString &computerId)
{
    QVariantMap m;
    QSqlDatabase db = m_db.connection();
    QString user, pass;
    // Without an account number, the computer's registered user supplies it, along with that
    // user's name, password and mail.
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
    // An unknown account returns only the computer id, plus MAIL when the user lookup found one.
    if (!q.next())
        return m;
    // 25 keys for query columns 0 to 24, in select order; TLBORC and TLALACAK are the all-time
    // sums.
    const char *const keys[] = {"CARINO", "CARIKOD", "CARIADI", "ADRES1", "ADRES2", "ILCE", "SEHIR", "ULKE", "TEL1", "TEL2", "GSM",
                                "FAX1", "FAX2", "VERGIDAIRESI", "VERGINO", "YETKILI", "EMAIL", "AnaGrup", "AltGrup", "OzelKod",
                                "SATICIADI", "SATICIMAIL", "SATICITELEFON", "TLBORC", "TLALACAK"};
    for (int i = 0; i < int(std::size(keys)); ++i)
        m[QString::fromLatin1(keys[i])] = q.value(i);
    m[QStringLiteral("TLBAKIYE")] = round2(q.value(23).toDouble() - q.value(24).toDouble());
    m[QStringLiteral("KULLANICIADI")] = user;
    m[QStringLiteral("SIFRE")] = pass;
    // Without a registered user, the account's e-mail stands in as MAIL.
    if (!m.contains(QStringLiteral("MAIL")))
        m[QStringLiteral("MAIL")] = q.value(16);
    return m;
}

int Repository::queueMail(const QString &computerId, const QString &title, const QString &body)
{
    if (title.size() > 500 || body.size() > 100000)
        throw RequestError("İleti çok uzun");
    // Stamped with the UTC time in ISO form; the computer id is cut to 200 characters.
    exec(m_db.connection(), "INSERT INTO postakutusu (zaman, bilgisayarid, baslik, govde) VALUES (?,?,?,?)",
         {QDateTime::currentDateTimeUtc().toString(Qt::ISODate), computerId.left(200), title, body});
    return 1;
}

QList<OutboxMail> Repository::pendingMail(int limit)
{
    QList<OutboxMail> out;
    // Unsent entries, oldest first, up to `limit`. An entry comes back on every call until
    // markMailSent sets its flag.
    QSqlQuery q = exec(m_db.connection(),
                       "SELECT sirano, zaman, bilgisayarid, baslik, govde FROM postakutusu WHERE gonderildi = 0 ORDER BY sirano LIMIT ?",
                       {limit});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()});
    return out;
}

void Repository::markMailSent(int sirano)
{
    exec(m_db.connection(), "UPDATE postakutusu SET gonderildi = 1 WHERE sirano = ?", {sirano});
}

QString Repository::accountState(int carino)
{
    const QVariantMap m = customerInfo(carino, {});
    // An account that does not exist gives an empty string.
    if (!m.contains(QStringLiteral("CARINO")))
        return {};
    // Query text of the dealer portal's card page.
    auto enc = [](const QVariant &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v.toString())); };
    // Every value is percent-encoded. The branch is always MERKEZ, and the balance is written with
    // a dot and two decimals: 1234.5 gives 1234.50.
    return QStringLiteral("carino=%1&sube=%2&firmasi=%3&bakiye=%4")
        .arg(enc(m.value(QStringLiteral("CARINO"))), enc(QStringLiteral("MERKEZ")), enc(m.value(QStringLiteral("CARIADI"))),
             enc(QString::number(m.value(QStringLiteral("TLBAKIYE")).toDouble(), 'f', 2)));
}

Table Repository::departments()
{
    // ADI is the smallest brand name within each department, and ADET is its item count.
    auto t = queryTable(m_db.connection(), {{"DPKOD", S}, {"ADI", S}, {"ADET", I}},
                        "SELECT dpkod, MIN(marka), COUNT(*) FROM stok GROUP BY dpkod ORDER BY dpkod");
    finish(*t);
    return t;
}

Table Repository::files()
{
    auto t = queryTable(m_db.connection(), {{"SIRANO", I}, {"ADI", S}, {"ACIKLAMA", S}},
                        "SELECT sirano, adi, aciklama FROM dosya ORDER BY sirano");
    finish(*t);
    return t;
}

}  // namespace varo::orderserver
