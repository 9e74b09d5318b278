/*
 * Checks the JSON table codec: encodeTable writes a DataSet, decodeTable reads one back,
 * dataSetToJson and dataSetFromJson do the same through Qt's JSON classes, and skipJsonValue steps
 * over one JSON value. The main form is an object with "columns", an array of name/type objects,
 * and "data", holding one value array per column; "rows" with one array per record is also read.
 * Round trips check types, values and nulls, including doubles, 64-bit integers and escaped texts.
 * Tables over a megabyte are written and read column by column on several threads, so those tests
 * compare the bytes across thread settings and require the earliest fault in a damaged document to
 * be the one reported. Every refused document must throw TableFormatError and leave the target
 * DataSet empty and reusable.
 */
#include "protocol/tablecodec.h"
#include "protocol/tablejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <limits>

using namespace varo;

// Registers FieldType with Qt's meta-type system so it can be a QTest data column in
// addColumn<FieldType>.
Q_DECLARE_METATYPE(varo::FieldType)

class tst_TableCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsTypesValuesAndNulls_data();
    void roundTripKeepsTypesValuesAndNulls();
    void doublesComeBackBitForBit_data();
    void doublesComeBackBitForBit();
    void readsWhatQtWrites();
    void acceptedForms_data();
    void acceptedForms();
    void badTables_data();
    void badTables();
    void plainReaderRefusesToo_data();
    void plainReaderRefusesToo();
    void skipValue_data();
    void skipValue();
    void repeatedTextsAreSharedNotMixedUp();
    void oddCharacterAnywhereInAText_data();
    void oddCharacterAnywhereInAText();
    void largeTablesComeBackWhole_data();
    void largeTablesComeBackWhole();
    void largeBadTables_data();
    void largeBadTables();
    void firstFaultIsReportedWhateverTheThreads();
    void decodedTextsLiveOnTheirOwn();
    void brokenUtf8BecomesReplacementCharacters_data();
    void brokenUtf8BecomesReplacementCharacters();
};

namespace {

// `json` is refused, and nothing half-read is left behind in `t` (which had
// a field of its own before): it is empty and usable again.
void checkRefused(QByteArrayView json, DataSet &t)
{
    // The field added beforehand means a field count of zero afterwards shows that the refused
    // decode also cleared what the table held before.
    t.addField(QStringLiteral("ESKI"), FieldType::Int32);
    QVERIFY_THROWS_EXCEPTION(TableFormatError, decodeTable(json, t));
    QCOMPARE(t.fieldCount(), 0);
    QCOMPARE(t.recordCount(), 0);
    // The flag must be off again even though the throw cut decoding short.
    QVERIFY(!t.controlsDisabled());
}

// Big enough that the columns are read side by side (over a megabyte).
constexpr int kBigRows = 30000;

// A table of every column kind; `texts` are the base values of the text column.
void fillBigTable(DataSet &t, const QStringList &texts)
{
    t.addField(QStringLiteral("NO"), FieldType::Int64);
    t.addField(QStringLiteral("ADI"), FieldType::WideString);
    t.addField(QStringLiteral("BIRIM"), FieldType::AnsiString);
    t.addField(QStringLiteral("FIYAT"), FieldType::Float);
    t.addField(QStringLiteral("TARIH"), FieldType::DateTime);
    t.addField(QStringLiteral("SEC"), FieldType::Boolean);
    t.addField(QStringLiteral("RESIM"), FieldType::Blob);
    const QStringList units{QStringLiteral("ADET"), QStringLiteral("TAKIM"), QStringLiteral("KUTU"), QString()};
    // Hands back the Column by reference so the loop fills its storage vectors directly instead of
    // going through appendRecord.
    auto col = [&](int c) -> Column & { return t.field(c)->column(); };
    for (int c = 0; c < t.fieldCount(); ++c)
        col(c).nulls.assign(kBigRows, false);
    for (int r = 0; r < kBigRows; ++r) {
        // Spreads the integers past 32 bits and starts below zero: row 0 gives -7 and row 2 gives
        // 1999999.
        col(0).ints.push_back(qint64(r) * 1000003 - 7);
        // Half of the texts unique, half repeating.
        const QString &base = texts[r % texts.size()];
        // Odd rows repeat the base text, even rows append the row number: with three base texts,
        // row 4 gets texts[1] + "4".
        col(1).texts.push_back(r % 2 ? base : base + QString::number(r));
        // Every 17th row is null, and a text is still pushed for it so that texts stays aligned
        // with the row index.
        col(1).nulls[std::size_t(r)] = r % 17 == 0;
        // The fourth unit is a null QString, but this column is never marked null, so every fourth
        // row holds an empty text.
        col(2).texts.push_back(units[r % units.size()]);
        // Values such as 0.015 end in a half at the third decimal; every 13th row is null and
        // holds 0.0 as a placeholder.
        col(3).reals.push_back(r % 13 ? r * 0.01 + 0.005 : 0.0);
        col(3).nulls[std::size_t(r)] = r % 13 == 0;
        col(4).reals.push_back(46000.0 + r / 86400.0);
        // Booleans are kept in ints as 0 or 1, true on every third row.
        col(5).ints.push_back(r % 3 == 0);
        // Only rows that are multiples of 50 hold a blob, the row number's digits three times (row
        // 50 gives "505050"); all other rows are null with an empty placeholder.
        col(6).blobs.push_back(r % 50 ? QByteArray() : QByteArray::number(r).repeated(3));
        col(6).nulls[std::size_t(r)] = r % 50 != 0;
    }
    // Called once the vectors are filled directly, with the row count they were filled to.
    t.commitBulkLoad(kBigRows);
}

// Raw JSON of a large table, column by column, for damaging it on purpose.
struct RawTable {
    // Four value lists in the order of the header written by json(); each entry is a ready JSON
    // literal, so a test can swap one for broken text.
    QList<QByteArrayList> columns{{}, {}, {}, {}};

    RawTable()
    {
        for (int r = 0; r < 60000; ++r) {
            columns[0] << QByteArray::number(r);
            columns[1] << "\"metin " + QByteArray::number(r) + "\"";
            columns[2] << QByteArray::number(r * 0.25);
            // Every fifth row, starting at row 0, is null; the others are "ADET".
            columns[3] << (r % 5 ? QByteArray("\"ADET\"") : QByteArray("null"));
        }
    }
    QByteArray json() const
    {
        // The header declares the four columns by name and numeric type code.
        QByteArray out = R"({"columns":[{"name":"NO","type":1},{"name":"ADI","type":6},)"
                         R"({"name":"FIYAT","type":3},{"name":"BIRIM","type":5}],"data":[)";
        for (int c = 0; c < columns.size(); ++c)
            out += (c ? ",[" : "[") + columns[c].join(',') + "]";
        return out + "]}";
    }
};

}  // namespace

void tst_TableCodec::roundTripKeepsTypesValuesAndNulls_data()
{
    QTest::addColumn<FieldType>("type");
    // Each row of the data goes in the second column; the first column holds the row index.
    QTest::addColumn<QVariantList>("values");  // invalid QVariant = null

    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    QTest::newRow("int32") << FieldType::Int32 << QVariantList{0, -1, 2147483647, -2147483647 - 1, QVariant()};
    // 2^53 + 1 has no exact double, so these values survive only if integers never pass through
    // double when written or read.
    QTest::newRow("int64 beyond 2^53") << FieldType::Int64
                                       << QVariantList{qint64(9007199254740993), std::numeric_limits<qint64>::min(),
                                                       std::numeric_limits<qint64>::max(), QVariant()};
    // The largest finite double and an integral 18.0, which must come back as a Float value rather
    // than change kind.
    QTest::newRow("float") << FieldType::Float << QVariantList{0.1, -1234.56, 1e-300, 1.7976931348623157e308, 18.0, QVariant()};
    QTest::newRow("currency") << FieldType::Currency << QVariantList{1234.56, 0.005, -0.01};
    QTest::newRow("date serial") << FieldType::Date << QVariantList{46366.0, 2.0, QVariant()};
    QTest::newRow("date-time serial") << FieldType::DateTime << QVariantList{46366.25, 46366.999988425923};
    QTest::newRow("boolean") << FieldType::Boolean << QVariantList{true, false, QVariant()};
    QTest::newRow("wide string") << FieldType::WideString
                                 << QVariantList{QString(), QStringLiteral("Şanzıman yağı ÇÖÜĞİı"), QStringLiteral("tırnak \" ters \\ bölü /"),
                                                 QStringLiteral("satır\nsekme\tdön\r\b\f\x01\x1f"), QString::fromUtf16(u"emoji \U0001F697 araba"),
                                                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 uzun düz ASCII metin"), QVariant()};
    // An empty but valid QVariant sets the cell, so the codec must keep an empty text apart from a
    // null one.
    QTest::newRow("ansi string") << FieldType::AnsiString << QVariantList{QStringLiteral("ADET"), QStringLiteral("")};
    // Binary bytes including 0xFF and a zero byte, then an empty blob that is set and therefore
    // not null.
    QTest::newRow("blob") << FieldType::Blob << QVariantList{QByteArray("\xff\xd8\x00\x01", 4), QByteArray(), QVariant()};
}

void tst_TableCodec::roundTripKeepsTypesValuesAndNulls()
{
    QFETCH(FieldType, type);
    QFETCH(QVariantList, values);
    DataSet t;
    t.addField(QStringLiteral("SIRA"), FieldType::Int32);
    t.addField(QStringLiteral("DEĞER"), type);
    // Opened before appendRecord so that rows are added through the per-record API.
    t.open();
    for (int r = 0; r < values.size(); ++r) {
        t.appendRecord();
        t.field(0)->setValue(r);
        // An invalid QVariant leaves the cell unset, which is what makes it null.
        if (values[r].isValid())
            t.field(1)->setValue(values[r]);
    }
    const QByteArray json = encodeTable(t);
    // The encoder's output must also parse with QJsonDocument; the failure message prints the
    // JSON.
    QVERIFY2(QJsonDocument::fromJson(json).isObject(), json.constData());  // well-formed for any reader

    DataSet back;
    decodeTable(json, back);
    QCOMPARE(back.fieldCount(), 2);
    QCOMPARE(back.field(1)->fieldName(), QStringLiteral("DEĞER"));
    QCOMPARE(back.field(1)->dataType(), type);
    QCOMPARE(back.recordCount(), values.size());
    for (int r = 0; r < values.size(); ++r) {
        // The row index in SIRA shows that records come back in their original order.
        QCOMPARE(back.field(0)->intAt(r), r);
        QCOMPARE(back.field(1)->isNull(r), !values[r].isValid());
        if (values[r].isValid())
            QCOMPARE(back.field(1)->value(r), t.field(1)->value(r));
    }
}

void tst_TableCodec::doublesComeBackBitForBit_data()
{
    QTest::addColumn<double>("v");
    // Decimals with no exact double, the smallest subnormal 5e-324, 1e23 (no exact double), 2^52 +
    // 1 and values needing all 17 significant digits to tell them apart.
    for (double v : {0.1, 0.2, 0.3, 1.005, 2.675, 1234.5678, 99999999.99, 123456.000001, 0.000001, 1e-7, 5e-324, 1e22, 1e23,
                     -0.07, 46366.041666666664, 1.0 / 3.0, 999999999.5, 4503599627370497.0})
        QTest::addRow("%.17g", v) << v;
}

void tst_TableCodec::doublesComeBackBitForBit()
{
    QFETCH(double, v);
    DataSet t;
    t.addField(QStringLiteral("X"), FieldType::Float);
    t.open();
    t.appendRecord();
    t.field(0)->setValue(v);
    const QByteArray json = encodeTable(t);
    DataSet back;
    decodeTable(json, back);
    QCOMPARE(back.field(0)->doubleAt(0), v);
    // Qt's own reader agrees on the value.
    QCOMPARE(QJsonDocument::fromJson(json).object().value("data").toArray().at(0).toArray().at(0).toDouble(), v);
}

void tst_TableCodec::readsWhatQtWrites()
{
    DataSet t;
    t.addField(QStringLiteral("NO"), FieldType::Int32);
    t.addField(QStringLiteral("ADI"), FieldType::WideString);
    t.addField(QStringLiteral("FIYAT"), FieldType::Float);
    t.addField(QStringLiteral("TUTAR"), FieldType::Currency);
    t.addField(QStringLiteral("TARIH"), FieldType::DateTime);
    t.addField(QStringLiteral("SEC"), FieldType::Boolean);
    t.open();
    for (int r = 0; r < 3; ++r) {
        t.appendRecord();
        t.field(0)->setValue(r);
        t.field(1)->setValue(QStringLiteral("Ön fren balatası %1").arg(r));
        t.field(2)->setValue(12.5 * r);
        if (r != 1)
            t.field(3)->setValue(99.99);
        t.field(4)->setValue(46366.5);
        t.field(5)->setValue(r == 2);
    }
    // The order server builds its tables with Qt's JSON classes: pretty
    // printed, keys sorted.
    const QByteArray qt = QJsonDocument(dataSetToJson(t)).toJson(QJsonDocument::Indented);
    DataSet back;
    // decodeTable has to accept the indentation, line breaks and key order that QJsonDocument
    // writes.
    decodeTable(qt, back);
    QCOMPARE(back.recordCount(), 3);
    for (int c = 0; c < t.fieldCount(); ++c) {
        QCOMPARE(back.field(c)->dataType(), t.field(c)->dataType());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(back.field(c)->value(r), t.field(c)->value(r));
    }
    QVERIFY(back.field(3)->isNull(1));
}

void tst_TableCodec::acceptedForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastCell");  // last column's last value as text

    // One empty value array for the one declared column reads as zero rows.
    QTest::newRow("no rows") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[]]})") << 0 << QString();
    QTest::newRow("no columns at all") << QByteArray(R"({"columns":[],"data":[]})") << 0 << QString();
    // "data" may come before "columns", and the keys inside a column object may come in any order.
    QTest::newRow("data before columns") << QByteArray(R"({"data":[[1,2],["x","y"]],"columns":[{"name":"A","type":1},{"type":6,"name":"B"}]})") << 2 << "y";
    // "rows" holds one array per record, and the type may be given by name instead of code.
    QTest::newRow("row form, type names") << QByteArray(R"({"columns":[{"name":"A","type":"Int32"},{"name":"B","type":"WideString"}],"rows":[[1,"a"],[2,"b"]]})") << 2 << "b";
    // Unknown keys at the top and inside a column object are skipped, nested values included;
    // 1.5e2 in a number column reads back as 150.
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"x":{"y":[1,{"z":null}]},"columns":[{"name":"A","type":3,"extra":true}],"data":[[1.5e2]]})") << 1 << "150";
    QTest::newRow("blanks everywhere") << QByteArray(" {\n \"columns\" : [ { \"name\" : \"A\" , \"type\" : 2 } ] ,\r\n\t\"data\" : [ [ 7 , null , -3 ] ] } \n") << 3 << "-3";
    QTest::newRow("escaped unicode") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["\u015e\u0131k \ud83d\ude97 \/"]]})") << 1 << QString::fromUtf16(u"Şık \U0001F697 /");
    // Found by the fuzzer: a surrogate without its other half is U+FFFD, and
    // a pair right behind it still reads as its character.
    QTest::newRow("lone high surrogate before a pair") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["\udae0\ud83d\ude97x"]]})") << 1
                                                       << QString::fromUtf16(u"\uFFFD\U0001F697x");
    QTest::newRow("two lone high surrogates") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["\ud83d\ud83dx"]]})") << 1
                                              << QString::fromUtf16(u"\uFFFD\uFFFDx");
    // The fraction is dropped: 3.9 becomes 3, not 4.
    QTest::newRow("fraction in integer column is cut") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[3.9]]})") << 1 << "3";
    // A number in a text column keeps its written form, so the trailing zero of 12.50 survives
    // instead of passing through a double.
    QTest::newRow("number in text column") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[[12.50]]})") << 1 << "12.50";
    // An ISO date text in a date column is parsed; stringAt then shows the date day first with
    // dots.
    QTest::newRow("ISO date text") << QByteArray(R"({"columns":[{"name":"A","type":7}],"data":[["2026-12-10"]]})") << 1 << "10.12.2026";
}

void tst_TableCodec::acceptedForms()
{
    QFETCH(QByteArray, json);
    QFETCH(int, rows);
    QFETCH(QString, lastCell);
    DataSet t;
    decodeTable(json, t);
    QCOMPARE(t.recordCount(), rows);
    // Only with rows is there a last cell to compare; the "no columns at all" row has no field
    // either.
    if (rows > 0)
        QCOMPARE(t.field(t.fieldCount() - 1)->stringAt(rows - 1), lastCell);
}

void tst_TableCodec::badTables_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an object") << QByteArray("[1,2]");
    QTest::newRow("no columns") << QByteArray(R"({"data":[[1]]})");
    QTest::newRow("truncated in a string") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["abc)");
    QTest::newRow("truncated after a value") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[1,2)");
    QTest::newRow("unknown type code") << QByteArray(R"({"columns":[{"name":"A","type":11}],"data":[[1]]})");
    // Zero is refused as a type code as well as codes past the known ones.
    QTest::newRow("type code zero") << QByteArray(R"({"columns":[{"name":"A","type":0}],"data":[[1]]})");
    QTest::newRow("unknown type name") << QByteArray(R"({"columns":[{"name":"A","type":"Money"}],"data":[[1]]})");
    QTest::newRow("column without name") << QByteArray(R"({"columns":[{"type":1}],"data":[[1]]})");
    QTest::newRow("column without type") << QByteArray(R"({"columns":[{"name":"A"}],"data":[[1]]})");
    // Value arrays must all have the same length, whichever column is the short one.
    QTest::newRow("ragged columns") << QByteArray(R"({"columns":[{"name":"A","type":1},{"name":"B","type":1}],"data":[[1,2],[3]]})");
    QTest::newRow("longer later column") << QByteArray(R"({"columns":[{"name":"A","type":1},{"name":"B","type":1}],"data":[[1],[3,4]]})");
    // The number of value arrays must equal the number of declared columns, in both directions.
    QTest::newRow("more value arrays than columns") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[1],[2]]})");
    QTest::newRow("fewer value arrays than columns") << QByteArray(R"({"columns":[{"name":"A","type":1},{"name":"B","type":1}],"data":[[1]]})");
    QTest::newRow("text in a number column") << QByteArray(R"({"columns":[{"name":"A","type":3}],"data":[["on iki"]]})");
    QTest::newRow("object in an integer column") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[{}]]})");
    QTest::newRow("array in a text column") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[[[1]]]})");
    QTest::newRow("unreadable date") << QByteArray(R"({"columns":[{"name":"A","type":8}],"data":[["dün"]]})");
    // Byte 0x01 appears unescaped inside the string, which JSON does not allow.
    QTest::newRow("raw control character") << QByteArray("{\"columns\":[{\"name\":\"A\",\"type\":6}],\"data\":[[\"a\x01\"]]}");
    QTest::newRow("bad escape") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["\q"]]})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"columns":[{"name":"A","type":6}],"data":[["\u12"]]})");
    // Found by the fuzzer: a member the reader skips is still JSON, and
    // numbers are JSON's.
    QTest::newRow("leading zero in a type code") << QByteArray(R"({"columns":[{"name":"A","type":06}],"data":[["a"]]})");
    QTest::newRow("leading zero in a value") << QByteArray(R"({"columns":[{"name":"A","type":3}],"data":[[01.5]]})");
    QTest::newRow("minus infinity in a skipped member") << QByteArray(R"({"x":-inf,"columns":[{"name":"A","type":6}],"data":[["a"]]})");
    QTest::newRow("bad escape in a skipped member") << QByteArray(R"({"columns":[{"name":"A","type":6}],"x":["\u0K"],"data":[["a"]]})");
    QTest::newRow("unknown escape in a skipped member") << QByteArray(R"({"x":"\q","columns":[{"name":"A","type":6}],"data":[["a"]]})");
    QTest::newRow("no value arrays for the columns") << QByteArray(R"({"columns":[{"name":"A","type":1},{"name":"B","type":6}],"data":[]})");
    // 1e999 is out of range for a double.
    QTest::newRow("number out of range") << QByteArray(R"({"columns":[{"name":"A","type":3}],"data":[[1e999]]})");
    // 1e30 is beyond the 64-bit integer range of an integer column.
    QTest::newRow("integer out of range") << QByteArray(R"({"columns":[{"name":"A","type":2}],"data":[[1e30]]})");
    QTest::newRow("spelled infinity") << QByteArray(R"({"columns":[{"name":"A","type":3}],"data":[[-inf]]})");
    QTest::newRow("plus sign") << QByteArray(R"({"columns":[{"name":"A","type":3}],"data":[[+1]]})");
    QTest::newRow("misspelled null") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[nul]]})");
    QTest::newRow("missing comma") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[1 2]]})");
    QTest::newRow("trailing comma") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[1,]]})");
    // Anything but blanks after the closing brace is refused.
    QTest::newRow("garbage after the table") << QByteArray(R"({"columns":[],"data":[]}x)");
    // A second "columns" key is refused rather than read over the first.
    QTest::newRow("columns twice") << QByteArray(R"({"columns":[],"columns":[],"data":[]})");
    QTest::newRow("deep nesting in an ignored key") << QByteArray(R"({"x":)" + QByteArray(100000, '[') + "}");
}

void tst_TableCodec::badTables()
{
    QFETCH(QByteArray, json);
    DataSet t;
    checkRefused(json, t);
    // A failed QVERIFY inside checkRefused only returns from that helper, so the failure is
    // checked here before going on.
    if (QTest::currentTestFailed())
        return;
    // The same DataSet that saw the refused document must decode a good one normally.
    decodeTable(QByteArrayView(R"({"columns":[{"name":"A","type":1}],"data":[[5]]})"), t);
    QCOMPARE(t.field(0)->intAt(0), 5);
}

// The reader on top of Qt's JSON document (inline tables) refuses these as
// the decoder does, rather than making up a value.
void tst_TableCodec::plainReaderRefusesToo_data()
{
    QTest::addColumn<QByteArray>("json");
    // The first value is fine and the second is past 64 bits, so the failure comes partway through
    // a column.
    QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"columns":[{"name":"A","type":2}],"data":[[12,2e32]]})");
    QTest::newRow("negative integer beyond 64 bits") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[[-1e19]]})");
    QTest::newRow("no value arrays for the columns") << QByteArray(R"({"columns":[{"name":"A","type":1}],"data":[]})");
}

void tst_TableCodec::plainReaderRefusesToo()
{
    QFETCH(QByteArray, json);
    DataSet t;
    checkRefused(json, t);
    DataSet plain;
    // QJsonDocument reads these exponent numbers as doubles, and dataSetFromJson must throw rather
    // than convert them; any std::exception is accepted.
    QVERIFY_THROWS_EXCEPTION(std::exception, dataSetFromJson(QJsonDocument::fromJson(json).object(), plain));
}

void tst_TableCodec::skipValue_data()
{
    QTest::addColumn<QByteArray>("json");
    // Otherwise, the offset of the first byte after the value.
    QTest::addColumn<int>("end");  // -1: refused

    // Stops right after the number, before the comma: "12.5e3" is 6 bytes.
    QTest::newRow("number") << QByteArray("12.5e3,") << 6;
    // "a\"b" is 6 bytes with the escaped quote inside it; the blank after it is not consumed.
    QTest::newRow("string with escaped quote") << QByteArray(R"("a\"b" ,)") << 6;
    // The leading blank is skipped and the 29-byte object spans offsets 1 to 29, so the end is 30,
    // before the trailing " x".
    QTest::newRow("nested") << QByteArray(R"( {"a":[1,{"b":null}],"c":true} x)") << 30;
    QTest::newRow("empty containers") << QByteArray("[{},[]]") << 7;
    QTest::newRow("unclosed") << QByteArray("[1,[2]") << -1;
    QTest::newRow("mismatched") << QByteArray("[1}") << -1;
    QTest::newRow("key without colon") << QByteArray(R"({"a" 1})") << -1;
    QTest::newRow("number key") << QByteArray(R"({1:2})") << -1;
    // 300 levels of nesting are refused while 200 are allowed, so the limit lies between them.
    QTest::newRow("too deep") << QByteArray(300, '[') + QByteArray(300, ']') << -1;
    QTest::newRow("deep but allowed") << QByteArray(200, '[') + QByteArray(200, ']') << 400;
    QTest::newRow("nothing") << QByteArray("   ") << -1;
    // Upper-case E and a signed exponent are part of the number; it ends before ']' at offset 7.
    QTest::newRow("number with exponent") << QByteArray("-0.5E+3]") << 7;
    QTest::newRow("leading zero") << QByteArray("[09]") << -1;
    QTest::newRow("minus infinity") << QByteArray("-inf") << -1;
    // 2e312 does not fit a double and is refused even when only skipped.
    QTest::newRow("number beyond a double") << QByteArray("[2e312]") << -1;
    QTest::newRow("fraction without digits") << QByteArray("1.") << -1;
    // The escapes make the string 10 bytes long.
    QTest::newRow("string with unicode escape") << QByteArray(R"("\u00e7\n" ,)") << 10;
    QTest::newRow("string with bad unicode escape") << QByteArray(R"("\u00g7")") << -1;
    QTest::newRow("string with unknown escape") << QByteArray(R"("\x41")") << -1;
    // A backslash as the last byte has nothing left to escape.
    QTest::newRow("string ending in a backslash") << QByteArray(R"("ab\)") << -1;
}

void tst_TableCodec::skipValue()
{
    QFETCH(QByteArray, json);
    QFETCH(int, end);
    const char *b = json.constData();
    if (end < 0) {
        // Refused input throws TableFormatError rather than returning a position.
        QVERIFY_THROWS_EXCEPTION(TableFormatError, skipJsonValue(b, b + json.size()));
        return;
    }
    QCOMPARE(int(skipJsonValue(b, b + json.size()) - b), end);
}

void tst_TableCodec::repeatedTextsAreSharedNotMixedUp()
{
    // Many rows over a few values, with look-alikes of the same length and
    // the same first and last letters, so that a cache slot holding one of
    // them must not answer for another.
    DataSet t;
    t.addField(QStringLiteral("GRUP"), FieldType::WideString);
    t.open();
    // Look-alike pairs with the same length and first and last letters, plus a null QString.
    const QStringList values{QStringLiteral("FREN"), QStringLiteral("FRAN"), QStringLiteral("FİLTRE"), QStringLiteral("FALTRE"),
                             QString(), QStringLiteral("MOTOR"), QStringLiteral("MOTAR")};
    for (int r = 0; r < 5000; ++r) {
        t.appendRecord();
        // Since r * 7 is a multiple of 7, the index is (r / 3) % 7: rows 0 to 2 get FREN, rows 3
        // to 5 get FRAN, and so on.
        t.field(0)->setValue(values[(r * 7 + r / 3) % values.size()]);
    }
    DataSet back;
    // Texts go through both the encoder and the decoder in one round trip.
    decodeTable(encodeTable(t), back);
    QCOMPARE(back.recordCount(), 5000);
    for (int r = 0; r < 5000; ++r)
        QCOMPARE(back.field(0)->stringAt(r), t.field(0)->stringAt(r));
}

void tst_TableCodec::oddCharacterAnywhereInAText_data()
{
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("quote") << QStringLiteral("\"") << QStringLiteral("\"");
    QTest::newRow("backslash") << QStringLiteral("\\") << QStringLiteral("\\");
    QTest::newRow("new line") << QStringLiteral("\n") << QStringLiteral("\n");
    QTest::newRow("control") << QString(QChar(0x1F)) << QString(QChar(0x1F));
    // 0x7F is the last one-byte UTF-8 character, 0x80 to 0x7FF take two bytes and 0x800 upward
    // take three.
    QTest::newRow("delete") << QString(QChar(0x7F)) << QString(QChar(0x7F));
    QTest::newRow("two-byte letter") << QStringLiteral("ş") << QStringLiteral("ş");
    QTest::newRow("first two-byte") << QString(QChar(0x80)) << QString(QChar(0x80));
    QTest::newRow("last two-byte") << QString(QChar(0x7FF)) << QString(QChar(0x7FF));
    QTest::newRow("first three-byte") << QString(QChar(0x800)) << QString(QChar(0x800));
    QTest::newRow("last unit") << QString(QChar(0xFFFF)) << QString(QChar(0xFFFF));
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"\U0001F697") << QString::fromUtf16(u"\U0001F697");
    // A lone surrogate cannot be written as UTF-8, so it reads back as U+FFFD.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) << QString(QChar(0xFFFD));
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE97)) << QString(QChar(0xFFFD));
}

void tst_TableCodec::oddCharacterAnywhereInAText()
{
    // Plain runs are written and read in blocks of 4, 8 and 16; put the odd
    // character at every place of texts of every length around them.
    QFETCH(QString, odd);
    QFETCH(QString, readBack);
    DataSet t;
    t.addField(QStringLiteral("A"), FieldType::WideString);
    QStringList expected;
    // Lengths 0 to 40 with every insert position: 41 * 42 / 2 = 861 texts.
    for (int len = 0; len <= 40; ++len)
        for (int at = 0; at <= len; ++at) {
            QString s;
            for (int i = 0; i < len; ++i)
                s += QChar(u'a' + i % 26);
            t.field(0)->column().texts.push_back(QString(s).insert(at, odd));
            expected << QString(s).insert(at, readBack);
        }
    t.commitBulkLoad(int(expected.size()));
    const QByteArray json = encodeTable(t);
    QJsonParseError pe;
    // Qt parses the same bytes; .at(0) is the one column's value array.
    const QJsonArray qt = QJsonDocument::fromJson(json, &pe).object().value("data").toArray().at(0).toArray();
    QCOMPARE(pe.error, QJsonParseError::NoError);
    DataSet back;
    decodeTable(json, back);
    QCOMPARE(back.recordCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(back.field(0)->stringAt(r), expected[r]);
        // Qt's reader must agree with decodeTable on every text, lone surrogates included.
        QCOMPARE(qt.at(r).toString(), expected[r]);
    }
}

void tst_TableCodec::largeTablesComeBackWhole_data()
{
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("plain ASCII") << QStringList{QStringLiteral("FREN BALATASI ON"), QStringLiteral("YAG FILTRESI"), QStringLiteral("X")};
    QTest::newRow("Turkish letters and emoji")
        << QStringList{QStringLiteral("Şanzıman yağı ÇÖÜĞİı"), QString::fromUtf16(u"araba \U0001F697"), QStringLiteral("ön")};
    // Quotes, brackets and commas inside texts must not end a column early.
    QTest::newRow("quotes, brackets, commas, escapes")
        << QStringList{QStringLiteral("a \"b\" [c], {d}"), QStringLiteral("ters \\"), QStringLiteral("\\\"],["),
                       QStringLiteral("satır\nsekme\t\x01"), QStringLiteral("]"), QStringLiteral("\"")};
    // Lengths on either side of 1024; 'ı' takes two bytes in UTF-8, and the 5000-letter text ends
    // in a quote that has to be escaped.
    QTest::newRow("long texts") << QStringList{QString(1023, u'a'), QString(1024, u'ı'), QString(5000, u'z') + u'"',
                                               QString(), QStringLiteral("k")};
}

void tst_TableCodec::largeTablesComeBackWhole()
{
    QFETCH(QStringList, texts);
    DataSet t;
    fillBigTable(t, texts);
    const QByteArray json = encodeTable(t);
    // Over a megabyte, so the encoder and decoder take the side-by-side path.
    QVERIFY(json.size() > (1 << 20));
    // Written by two threads or by one, the bytes are the same.
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // One pool thread forces single-threaded writing; the old count is put back straight
        // after.
        pool->setMaxThreadCount(1);
        const QByteArray alone = encodeTable(t);
        pool->setMaxThreadCount(threads);
        QVERIFY(alone == json);
        // Also when the helper thread gets to every column first.
        setEncodeHelperFirstForTesting(true);
        const QByteArray helperOnly = encodeTable(t);
        setEncodeHelperFirstForTesting(false);
        QVERIFY(helperOnly == json);
    }
    DataSet back;
    decodeTable(json, back);
    QCOMPARE(back.fieldCount(), t.fieldCount());
    QCOMPARE(back.recordCount(), kBigRows);
    for (int c = 0; c < t.fieldCount(); ++c) {
        QCOMPARE(back.field(c)->dataType(), t.field(c)->dataType());
        const Column &a = back.field(c)->column(), &b = t.field(c)->column();
        for (std::size_t r = 0; r < std::size_t(kBigRows); ++r) {
            // The source's non-empty vector picks which kind of value to compare; a null cell
            // needs only its null flag to match.
            const bool null = b.nulls[r];
            const bool same = (a.nulls.empty() ? !null : a.nulls[r] == null)
                && (null || (!b.ints.empty() && a.ints[r] == b.ints[r]) || (!b.reals.empty() && a.reals[r] == b.reals[r])
                    || (!b.texts.empty() && a.texts[r] == b.texts[r]) || (!b.blobs.empty() && a.blobs[r] == b.blobs[r]));
            // Fails on the first mismatch, naming the column and row and showing both cells as
            // text.
            if (!same)
                QFAIL(qPrintable(QStringLiteral("column %1 row %2: %3 / %4")
                                     .arg(c)
                                     .arg(r)
                                     .arg(back.field(c)->stringAt(int(r)), t.field(c)->stringAt(int(r)))));
        }
    }
}

void tst_TableCodec::largeBadTables_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");     // -1: drop the last value; -2: add one more
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("cutAt");   // > 0: the document is cut to this many bytes

    // Drops the last value of ADI, leaving it at 59999 values against 60000 in the other columns.
    QTest::newRow("one value short in a middle column") << 1 << -1 << QByteArray() << 0;
    QTest::newRow("one value more in the last column") << 3 << -2 << QByteArray("null") << 0;
    QTest::newRow("first column short") << 0 << -1 << QByteArray() << 0;
    QTest::newRow("text deep in a number column") << 2 << 50000 << QByteArray("\"x\"") << 0;
    QTest::newRow("nested array in a column") << 1 << 30000 << QByteArray("[1]") << 0;
    QTest::newRow("object in a column") << 3 << 100 << QByteArray("{}") << 0;
    QTest::newRow("control character deep in a text") << 1 << 40000 << QByteArray("\"a\x01b\"") << 0;
    QTest::newRow("bad escape deep in a text") << 1 << 20000 << QByteArray(R"("\q")") << 0;
    // An empty value makes ",," in the joined array.
    QTest::newRow("empty value between commas") << 0 << 500 << QByteArray() << 0;
    QTest::newRow("missing comma") << 2 << 10 << QByteArray("1 2") << 0;
    QTest::newRow("stray quote in a text") << 1 << 12345 << QByteArray(R"("a"b")") << 0;
    // Row 59999 is the last value of the last column, so the unclosed text runs into the closing
    // brackets.
    QTest::newRow("unclosed text at the end") << 3 << 59999 << QByteArray("\"ADET") << 0;
    // Row 0 of column 0 is already "0", so the only damage is the cut.
    QTest::newRow("cut in the middle") << 0 << 0 << QByteArray("0") << 1200000;
    // Chopping 20 bytes removes the closing "]]}" and the end of BIRIM's values.
    QTest::newRow("cut inside the last column") << 0 << 0 << QByteArray("0") << -20;
    QTest::newRow("number out of range late in a column") << 2 << 59000 << QByteArray("1e999") << 0;
}

void tst_TableCodec::largeBadTables()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QByteArray, value);
    QFETCH(int, cutAt);
    // The 60000-row table is built once and copied for each data row before being damaged.
    static const RawTable whole;
    RawTable raw = whole;
    QByteArrayList &values = raw.columns[column];
    if (row == -1)
        values.removeLast();
    else if (row == -2)
        values.append(value);
    else
        values[row] = value;
    QByteArray json = raw.json();
    QVERIFY(json.size() > (1 << 20));
    if (cutAt > 0)
        json.truncate(cutAt);
    else if (cutAt < 0)
        json.chop(-cutAt);
    DataSet t;
    checkRefused(json, t);
}

void tst_TableCodec::firstFaultIsReportedWhateverTheThreads()
{
    // Columns read side by side may fail in any order; the fault reported is
    // the one nearest the start, every time.
    auto message = [](const RawTable &raw) -> std::string {
        DataSet t;
        try {
            decodeTable(raw.json(), t);
        } catch (const TableFormatError &e) {
            return e.what();
        }
        return "no fault";
    };
    RawTable first;
    // Column 1's whole array comes before column 2's in the document, so this fault at row 40000
    // is nearer the start than the ones added below at rows 5 and 7 of later columns.
    first.columns[1][40000] = R"("\q")";
    RawTable both = first;
    both.columns[2][5] = "\"x\"";
    both.columns[3][7] = "true";
    const std::string expected = message(first);
    QVERIFY(expected != "no fault");
    // Repeated because the threads may finish in a different order on each run.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(message(both), expected);
}

void tst_TableCodec::decodedTextsLiveOnTheirOwn()
{
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QStringLiteral("Ön fren balatası %1").arg(i) << QStringLiteral("ADET");
    DataSet source;
    fillBigTable(source, texts);
    QStringList kept;
    QList<QString> expected;
    {
        DataSet back;
        decodeTable(encodeTable(source), back);
        for (int r : {1, 2, 3, 1000, 1001, kBigRows - 1})
            kept << back.field(1)->stringAt(r) << back.field(2)->stringAt(r);
        // expected shares its data with kept, so the comparisons below also check that changing
        // one copy leaves the other alone.
        expected = kept;
        // Every text ends in a zero, as Qt promises for any string.
        for (const QString &s : std::as_const(kept))
            QCOMPARE(s.utf16()[s.size()], u'\0');
        // Changing one cell leaves its neighbours alone.
        back.field(1)->column().texts[2].append(QStringLiteral(" DEĞİŞTİ"));
        // Texts are changed directly in the decoded column's storage.
        back.field(1)->column().texts[3][0] = u'X';
        QCOMPARE(back.field(1)->stringAt(1), source.field(1)->stringAt(1));
        QCOMPARE(back.field(1)->stringAt(2), source.field(1)->stringAt(2) + QStringLiteral(" DEĞİŞTİ"));
        QCOMPARE(back.field(1)->stringAt(4), source.field(1)->stringAt(4));
        // Reading another table into it lets go of the first one's texts.
        decodeTable(encodeTable(source), back);
        QCOMPARE(kept, expected);
        back.emptyDataSet();
        QCOMPARE(kept, expected);
    }
    // The data set is gone; the kept texts still hold their values and can
    // be changed in every way.
    QCOMPARE(kept, expected);
    // Each copy is changed in a different way after the DataSet that decoded it is gone.
    kept[0].append(QString(3000, u'+'));
    kept[1].prepend(QStringLiteral("<<"));
    kept[2].squeeze();
    kept[3].resize(2);
    kept[4].replace(u'A', u'Ä');
    kept[5].truncate(0);
    QCOMPARE(kept[0], expected[0] + QString(3000, u'+'));
    QCOMPARE(kept[1], QStringLiteral("<<") + expected[1]);
    QCOMPARE(kept[2], expected[2]);
    QCOMPARE(kept[3], expected[3].left(2));
    QCOMPARE(kept[4], QString(expected[4]).replace(u'A', u'Ä'));
    QVERIFY(kept[5].isEmpty());
    QCOMPARE(kept.mid(6), expected.mid(6));
}

void tst_TableCodec::brokenUtf8BecomesReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // U+FFFD, the replacement for each unreadable sequence.
    const QString bad(QChar(0xFFFD));
    // A lead byte with its continuation cut off becomes one replacement.
    QTest::newRow("cut two-byte letter at the end") << QByteArray("ab\xC5") << QStringLiteral("ab") + bad;
    QTest::newRow("stray continuation byte") << QByteArray("a\x9F" "b") << QStringLiteral("a") + bad + u'b';
    // An overlong two-byte form gives one replacement per byte.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << bad + bad;
    // A UTF-8 encoded surrogate gives three replacements, and the 'x' after it still reads.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80x") << bad + bad + bad + u'x';
    // A four-byte form past U+10FFFF gives four replacements.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << bad + bad + bad + bad;
    QTest::newRow("fine four-byte letter") << QByteArray("\xF0\x9F\x9A\x97") << QString::fromUtf16(u"\U0001F697");
    // 0xFF is never valid in UTF-8; the two-byte letters around it come through whole.
    QTest::newRow("fine letters around a bad byte") << QByteArray("Ş\xFFı") << QStringLiteral("Ş") + bad + u'ı';
}

void tst_TableCodec::brokenUtf8BecomesReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    DataSet t;
    // The bytes are spliced raw into a JSON string, followed by "ok" to show that reading carries
    // on right after them.
    decodeTable(R"({"columns":[{"name":"A","type":6}],"data":[[")" + bytes + R"(","ok"]]})", t);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.field(0)->stringAt(0), text);
    QCOMPARE(t.field(0)->stringAt(1), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(tst_TableCodec)
#include "tst_tablecodec.moc"
