#pragma once

// What the areas of the order server's data access share: tables made from a
// column list, rows written straight into their columns, the line shape that
// baskets, orders and balances all answer in, and the checks and conversions
// every area applies the same way. For the areas' sources only.

#include "orderserver/database.h"
#include "orderserver/records.h"

#include "protocol/textmaker.h"

#include <QVariantList>

#include <cstring>
#include <string>
#include <vector>

namespace varo::orderserver::rows {

using varo::DataSet;
using varo::FieldType;

constexpr FieldType I = FieldType::Int32;
constexpr FieldType F = FieldType::Float;
constexpr FieldType S = FieldType::WideString;
constexpr FieldType D = FieldType::Date;

struct Col {
    const char *name;
    FieldType type;
};

Table makeTable(std::initializer_list<Col> cols);
double round2(double v);
double serialOf(const QString &isoDate);
QString isoOf(double serial);
void addRow(DataSet &t, const QVariantList &values);
// A table whose columns are the query's columns as they come, in order.
Table queryTable(QSqlDatabase db, std::initializer_list<Col> cols, const QString &sql, const QVariantList &binds = {});
// Positions a filled table on its first row, as every answer is sent.
void finish(DataSet &t);
// Keeps the rows at the given positions, in that order (a position at most
// once), positioned before its first row as a freshly filled table is.
void reorderRows(DataSet &t, const std::vector<int> &order);
// A value of the settings table, or `fallback` when it has none.
QString settingValue(Database &db, const QString &key, const QString &fallback = {});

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
        for (int c = 0; c < t.fieldCount(); ++c) {
            m_cols.push_back(&t.field(c)->column());
            m_types.push_back(t.field(c)->dataType());
            m_cols.back()->reserve(m_types.back(), rows);
        }
    }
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
        if (!last.valid || bytes.size() != qsizetype(last.bytes.size()) || std::memcmp(bytes.data(), last.bytes.data(), std::size_t(bytes.size())) != 0) {
            last.bytes.assign(bytes.data(), std::size_t(bytes.size()));
            last.text = bytes.isNull() ? QString() : m_texts.make(bytes.data(), bytes.size(), false);
            last.valid = true;
        }
        m_cols[m_c++]->texts.push_back(last.text);
        return *this;
    }
    // A text that may be SQL NULL (outer joins).
    RowWriter &sOrNull(const Statement &q, int i) { return q.isNull(i) ? null() : s(q, i); }
    RowWriter &null()
    {
        varo::Column &c = *m_cols[m_c];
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
    void endRow()
    {
        if (m_c != m_cols.size())
            throw std::logic_error("row of the wrong width");
        m_c = 0;
        ++m_rows;
    }
    void commit() { m_t.commitBulkLoad(m_rows); }

private:
    void check(bool ok) const
    {
        if (m_c >= m_cols.size() || !ok)
            throw std::logic_error("value of the wrong kind for column " + std::to_string(m_c));
    }
    DataSet &m_t;
    std::vector<varo::Column *> m_cols;
    std::vector<FieldType> m_types;
    int m_rows;
    std::size_t m_c = 0;
    struct Last {
        bool valid = false;
        std::string bytes;
        QString text;
    };
    std::vector<Last> m_last;  // per column
    varo::TextMaker m_texts;   // the table's texts packed into shared blocks
};

// Basket, order and balance lines share one shape.
Table lineTable();

// Columns (in order) read by addLineRow; every line query selects these.
extern const char *const kLineColumns;

struct LineValues {
    int sec = 1, sirano = 0, siparisno = 0, carino = 0, verenid = 0, teslimid = 0, kargoid = 0, idno = 0;
    QString tarih, saat, barkod, stokadi, aciklama, teslim, kargo;
    double miktar = 0, fiyat = 0, indirim = 0, kdv = 0, teslimedilen = 0;
    double ilkfiyat = -1;  // the price before any re-price; negative: the price itself
    bool openQuantity = false;  // KALAN is the open order quantity rather than the stock left
};

// Columns 2 to 11 of the basket and order-line queries: the same values under the same order.
void readLineColumns(const Statement &q, LineValues &v);
void addLineRow(RowWriter &w, const Statement &q, int base, const LineValues &v);

// Order lines matching `where` (on siparissatir l, siparis o) appended to a
// table made by lineTable; `openOnly`: only what is still to be delivered.
void fillOrderLines(Database &database, DataSet &t, const QString &where, const QVariantList &binds, bool openOnly);

// Refuses a price or discount no one could have meant.
void requireSanePrice(double price, double discount);

}  // namespace varo::orderserver::rows
