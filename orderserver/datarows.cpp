#include "orderserver/datarows.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>

namespace varo::orderserver {

namespace rows {

Table makeTable(std::initializer_list<Col> cols)
{
    auto t = std::make_unique<DataSet>();
    QList<varo::FieldDef> defs;
    defs.reserve(qsizetype(cols.size()));
    for (const Col &c : cols)
        defs.append({QString::fromUtf8(c.name), c.type, c.type == S ? 255 : 0});
    t->setFieldDefs(defs);
    t->open();
    return t;
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

double serialOf(const QString &isoDate)
{
    const QDate d = QDate::fromString(isoDate, Qt::ISODate);
    return d.isValid() ? varo::dateToSerial(d) : 0.0;
}

QString isoOf(double serial) { return varo::serialToDate(serial).toString(Qt::ISODate); }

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
Table queryTable(QSqlDatabase db, std::initializer_list<Col> cols, const QString &sql, const QVariantList &binds)
{
    auto t = makeTable(cols);
    QSqlQuery q = exec(db, sql, binds);
    const int n = int(cols.size());
    QVariantList row;
    row.reserve(n);
    while (q.next()) {
        row.clear();
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        addRow(*t, row);
    }
    return t;
}

void finish(DataSet &t)
{
    if (t.recordCount() > 0)
        t.first();
}

QString settingValue(Database &db, const QString &key, const QString &fallback)
{
    const QVariant v = scalar(db.connection(), "SELECT deger FROM ayar WHERE anahtar = ?", {key});
    return v.isValid() ? v.toString() : fallback;
}

Table lineTable()
{
    return makeTable({{"SEC", I}, {"VERILISTARIHI", D}, {"SIRANO", I}, {"SIPARISNO", I}, {"CARINO", I}, {"TARIH", D},
                        {"AKTAR", I}, {"STOKNO", I}, {"BARKOD", S}, {"FINISHKOD", S}, {"OEMNO", S}, {"STOKADI", S},
                        {"MIKTAR", F}, {"BIRIMFIYAT", F}, {"TUTAR", F}, {"INDIRIMORANI1", F}, {"INDIRIMORANI2", F},
                        {"INDIRIMORANI3", F}, {"INDIRIMTUTAR", F}, {"NETBIRIMFIYAT", F}, {"KDV", F}, {"VERGITUTARI", F},
                        {"NETTUTAR", F}, {"KUR", S}, {"KURTL", F}, {"VERENIDNO", I}, {"SAAT", S}, {"TESLIMID", I},
                        {"KARGOID", I}, {"ACIKLAMA", S}, {"IDNO", I}, {"VERENSIRANO", I}, {"VEREN", S}, {"CARIKOD", S},
                        {"CARIADI", S}, {"OEM1", S}, {"OEM2", S}, {"OEM3", S}, {"OEM4", S}, {"DIGERADI", S}, {"DPKOD", S},
                        {"PKOD", S}, {"STOK_STOKNO", I}, {"URETICIKODU", S}, {"MARKA", S}, {"MODEL", S}, {"ANAGRUP", S},
                        {"OZELKOD", S}, {"DURUM", I}, {"KALAN", F}, {"TESLIMEDILEN", F}, {"ALINANSIPARIS", F},
                        {"VERILENSIPARIS", F}, {"ELDEKI", F}, {"ILKFIYAT", F}, {"STOKHAR_NO", I}, {"TESLIM", S}, {"KARGO", S}});
}

const char *const kLineColumns =
    "s.stokno, s.finishkod, s.oem1, s.oem2, s.oem3, s.oem4, s.digeradi, s.dpkod, s.pkod, s.ureticikodu, s.marka, s.model, "
    "s.anagrup, s.ozelkod, s.durum, s.kalan, s.alinansiparis, s.verilensiparis, c.carikod, c.cariadi, u.adi";

void readLineColumns(const Statement &q, LineValues &v)
{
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

namespace {
template <class T>
void reorder(std::vector<T> &v, const std::vector<int> &order)
{
    if (v.empty())
        return;
    std::vector<T> out;
    out.reserve(order.size());
    for (int r : order)
        out.push_back(std::move(v[std::size_t(r)]));
    v = std::move(out);
}
}  // namespace

void reorderRows(DataSet &t, const std::vector<int> &order)
{
    for (int c = 0; c < t.fieldCount(); ++c) {
        varo::Column &col = t.field(c)->column();
        reorder(col.ints, order);
        reorder(col.reals, order);
        reorder(col.texts, order);
        reorder(col.blobs, order);
        if (!col.nulls.empty()) {
            std::vector<bool> nulls;
            nulls.reserve(order.size());
            for (int r : order)
                nulls.push_back(std::size_t(r) < col.nulls.size() && col.nulls[std::size_t(r)]);
            col.nulls = std::move(nulls);
        }
    }
    t.commitBulkLoad(int(order.size()));
}

void addLineRow(RowWriter &w, const Statement &q, int base, const LineValues &v)
{
    auto str = [&](int i) { return q.text(base + i); };
    auto num = [&](int i) { return q.real(base + i); };
    auto integer = [&](int i) { return q.integer(base + i); };
    const double tutar = round2(v.miktar * v.fiyat);
    const double netBirim = round2(v.fiyat * (1 - v.indirim / 100.0));
    const double net = round2(v.miktar * netBirim);
    const double vergi = round2(net * v.kdv / 100.0);
    const double kalan = v.openQuantity ? v.miktar - v.teslimedilen : num(15);
    const double tarih = serialOf(v.tarih);
    const qint64 stokno = integer(0);
    const QString oem1 = str(2);
    w.i(v.sec).f(tarih).i(v.sirano).i(v.siparisno).i(v.carino).f(tarih).i(0).i(stokno).s(v.barkod).s(q, base + 1).s(oem1)
        .s(v.stokadi).f(v.miktar).f(v.fiyat).f(tutar).f(v.indirim).f(0.0).f(0.0).f(round2(tutar - net)).f(netBirim).f(v.kdv)
        .f(vergi).f(net).s(QStringLiteral("TL")).f(1.0).i(v.verenid).s(v.saat).i(v.teslimid).i(v.kargoid).s(v.aciklama)
        .i(v.idno).i(v.verenid).sOrNull(q, base + 20).s(q, base + 18).s(q, base + 19).s(oem1).s(q, base + 3).s(q, base + 4)
        .s(q, base + 5).s(q, base + 6).s(q, base + 7).s(q, base + 8).i(stokno).s(q, base + 9).s(q, base + 10).s(q, base + 11)
        .s(q, base + 12).s(q, base + 13).i(integer(14)).f(kalan)
        .f(v.teslimedilen).f(num(16)).f(num(17)).f(num(15)).f(v.ilkfiyat < 0 ? v.fiyat : v.ilkfiyat).i(v.sirano).s(v.teslim).s(v.kargo);
    w.endRow();
}

void requireSanePrice(double price, double discount)
{
    if (!std::isfinite(price) || price < 0 || price > 1e8)
        throw RequestError("Fiyat geçersiz");
    if (!std::isfinite(discount) || discount < 0 || discount > 100)
        throw RequestError("İndirim oranı geçersiz");
}

void fillOrderLines(Database &database, DataSet &t, const QString &where, const QVariantList &binds, bool openOnly)
{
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
        v.idno = v.siparisno;
        readLineColumns(q, v);
        v.teslimedilen = q.real(12);
        v.teslimid = int(q.integer(13));
        v.kargoid = int(q.integer(14));
        v.aciklama = q.text(15);
        v.teslim = q.text(16);
        v.kargo = q.text(17);
        v.ilkfiyat = q.real(39);
        v.openQuantity = true;
        addLineRow(w, q, 18, v);
    }
    w.commit();
    finish(t);
}

}  // namespace rows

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

}  // namespace varo::orderserver
