/*
 * Converts a DataSet to and from a column-oriented JSON object holding a "columns" list of name
 * and type entries and a "data" list of one value array per column. On reading, a row-oriented
 * "rows" list is also accepted when "data" is absent. Each column's vector is sized once by
 * resize() and then filled cell by cell by store(). store() turns each JSON value into the storage
 * its field type uses: integers, reals (with dates as serial numbers), text or base64 blobs. The
 * whole load runs between disableControls() and commitBulkLoad()/enableControls() on the target
 * set.
 */
#include "tablejson.h"

#include <QJsonArray>

#include <cmath>
#include <stdexcept>

namespace varo {

namespace {

// A number is taken as a type code and checked with isValidFieldType. Anything else is matched by
// name against every type from Int32 to Blob, which relies on those codes being contiguous. No
// match throws.
FieldType typeFromJson(const QJsonValue &v)
{
    if (v.isDouble()) {
        const int code = v.toInt();
        if (!isValidFieldType(code))
            throw std::runtime_error("unknown column type code");
        return FieldType(code);
    }
    const QString name = v.toString();
    for (int c = int(FieldType::Int32); c <= int(FieldType::Blob); ++c)
        if (fieldTypeName(FieldType(c)) == name)
            return FieldType(c);
    throw std::runtime_error(("unknown column type " + name).toStdString());
}

// Writes one cell into `col` at `row`, which resize() must already have sized for this field's
// type. A null or missing value only marks the row in `nulls` and leaves the default 0 or empty
// value in place.
void store(Field &f, Column &col, std::size_t row, const QJsonValue &v)
{
    const FieldType t = f.dataType();
    // `nulls` is only ever grown here, and only as far as the null row. It stays empty for a
    // column without nulls and can be shorter than the column.
    if (v.isNull() || v.isUndefined()) {
        if (col.nulls.empty())
            col.nulls.resize(row + 1, false);
        else if (col.nulls.size() <= row)
            col.nulls.resize(row + 1, false);
        col.nulls[row] = true;
        return;
    }
    // Integer columns take JSON booleans as 0/1, numbers cut toward zero and strings parsed by
    // toLongLong. Objects and arrays throw.
    if (isIntegerType(t)) {
        if (v.isBool())
            col.ints[row] = v.toBool();
        else if (v.isDouble()) {
            // Beyond 64 bits a number has no integer to cut it to.
            const double d = v.toDouble();
            // The bounds are -2^63 and 2^63, the qint64 range. For example, 1e19 throws, while 3.9
            // is stored as 3 and -3.9 as -3.
            if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                throw std::runtime_error(("integer out of range in column " + f.fieldName()).toStdString());
            col.ints[row] = qint64(d);
        } else if (v.isString())
            col.ints[row] = v.toString().toLongLong();
        else
            throw std::runtime_error(("bad value in integer column " + f.fieldName()).toStdString());
    } else if (isFloatingType(t)) {
        // Date and DateTime strings are first tried as an ISO date-time with milliseconds. If that
        // fails they are read as a plain ISO date. Either way the result is stored as a serial
        // number.
        if (v.isDouble())
            col.reals[row] = v.toDouble();
        else if (v.isString() && (t == FieldType::Date || t == FieldType::DateTime)) {
            const QString s = v.toString();
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (dt.isValid())
                col.reals[row] = dateTimeToSerial(dt);
            else
                col.reals[row] = dateToSerial(QDate::fromString(s, Qt::ISODate));
        } else if (v.isString())
            col.reals[row] = v.toString().toDouble();
        else
            throw std::runtime_error(("bad value in number column " + f.fieldName()).toStdString());
    } else if (isStringType(t)) {
        // A number reaching a text column becomes text with 15 significant digits, e.g. 12.5
        // becomes "12.5". Booleans, objects and arrays become an empty string.
        col.texts[row] = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : QString();
    } else {
        // A blob arrives as base64 text.
        col.blobs[row] = QByteArray::fromBase64(v.toString().toLatin1());
    }
}

// Replaces the field's vector of its own storage kind with `n` defaults, dropping earlier
// contents. The other three vectors and `nulls` are left as they are.
void resize(Field &f, std::size_t n)
{
    Column &c = f.column();
    if (isIntegerType(f.dataType()))
        c.ints.assign(n, 0);
    else if (isFloatingType(f.dataType()))
        c.reals.assign(n, 0.0);
    else if (isStringType(f.dataType()))
        c.texts.assign(n, QString());
    else
        c.blobs.assign(n, QByteArray());
}

}  // namespace

// Writes column-major: one value array per field, each recordCount() long, and a null wherever
// isNull() holds.
QJsonObject dataSetToJson(const DataSet &table)
{
    QJsonArray cols, data;
    for (int c = 0; c < table.fieldCount(); ++c) {
        const Field *f = table.field(c);
        // The type goes out as its numeric code, which typeFromJson reads back through its number
        // branch.
        cols.append(QJsonObject{{QStringLiteral("name"), f->fieldName()}, {QStringLiteral("type"), int(f->dataType())}});
        QJsonArray values;
        for (int r = 0; r < table.recordCount(); ++r) {
            if (f->isNull(r)) {
                values.append(QJsonValue());
                continue;
            }
            const FieldType t = f->dataType();
            // Boolean is checked before the general integer case so that it travels as a JSON
            // true/false rather than as 0/1.
            if (t == FieldType::Boolean)
                values.append(f->boolAt(r));
            else if (isIntegerType(t))
                values.append(double(f->intAt(r)));
            else if (isFloatingType(t))
                values.append(f->doubleAt(r));
            else if (isStringType(t))
                values.append(f->stringAt(r));
            else
                values.append(QString::fromLatin1(f->bytesAt(r).toBase64()));
        }
        data.append(values);
    }
    // The object has the shape that dataSetFromJson's "data" branch reads.
    return {{QStringLiteral("columns"), cols}, {QStringLiteral("data"), data}};
}

// Replaces the field definitions and contents of `into`. A malformed shape, unknown type, empty
// column name or bad cell throws std::runtime_error.
void dataSetFromJson(const QJsonObject &json, DataSet &into)
{
    // The same shape the table decoder insists on: columns as an array of
    // objects, values as arrays; anything else is not a table.
    const QJsonValue colsValue = json.value(QStringLiteral("columns"));
    if (!colsValue.isArray())
        throw std::runtime_error("table without a column list");
    const QJsonArray cols = colsValue.toArray();
    auto array = [](const QJsonValue &v, const char *what) {
        if (!v.isArray())
            throw std::runtime_error(std::string("table ") + what + " is not an array");
        return v.toArray();
    };
    QList<FieldDef> defs;
    for (const QJsonValue &c : cols) {
        if (!c.isObject())
            throw std::runtime_error("table column is not an object");
        const QJsonObject o = c.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            throw std::runtime_error("table column without a name");
        // Columns keep their JSON order, so value index c matches field c below.
        defs.append({name, typeFromJson(o.value(QStringLiteral("type")))});
    }
    into.disableControls();
    into.setFieldDefs(defs);
    std::size_t rows = 0;
    // "data" wins when both "data" and "rows" are present. With neither, the table gets its
    // columns and zero rows.
    if (json.contains(QStringLiteral("data"))) {
        const QJsonArray data = array(json.value(QStringLiteral("data")), "data");
        if (data.size() != cols.size())
            throw std::runtime_error("table has a different number of columns and value arrays");
        // The first value array sets the row count and every other array must match it. For
        // example, [[1,2],[3]] throws because of the lengths.
        rows = data.isEmpty() ? 0 : std::size_t(array(data.at(0), "column").size());
        for (int c = 0; c < into.fieldCount(); ++c) {
            const QJsonArray values = array(data.at(c), "column");
            if (std::size_t(values.size()) != rows)
                throw std::runtime_error("table columns of different lengths");
            Field &f = *into.field(c);
            resize(f, rows);
            for (std::size_t r = 0; r < rows; ++r)
                store(f, f.column(), r, values.at(qsizetype(r)));
        }
    } else {
        // In the row-major form each row array must list one value per column in column order.
        const QJsonArray data = json.contains(QStringLiteral("rows")) ? array(json.value(QStringLiteral("rows")), "rows") : QJsonArray();
        rows = std::size_t(data.size());
        for (int c = 0; c < into.fieldCount(); ++c)
            resize(*into.field(c), rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const QJsonArray row = array(data.at(qsizetype(r)), "row");
            if (row.size() != cols.size())
                throw std::runtime_error("table row of the wrong length");
            for (int c = 0; c < into.fieldCount(); ++c)
                store(*into.field(c), into.field(c)->column(), r, row.at(c));
        }
    }
    // The row count is committed only after every cell is stored.
    into.commitBulkLoad(int(rows));
    into.enableControls();
}

}  // namespace varo
