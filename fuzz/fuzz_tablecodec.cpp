// The table decoder against any bytes, and against Qt's own JSON reader
// with the plain table reader on top: the decoder accepts nothing they
// refuse, and reads the same values from what both accept.
#include "protocol/dataset.h"
#include "protocol/tablecodec.h"
#include "protocol/tablejson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Where the two readers differ by design (docs/protocol.md): integers beyond
// 2^53 read exactly, bytes that are not UTF-8 read as U+FFFD rather than
// refused, nesting refused beyond 256 levels; and Qt's reader lets raw
// control characters through inside strings, which JSON forbids and the
// decoder refuses. Such texts are only decoded. An escaped surrogate without
// its other half reads as U+FFFD too: those are compared as such.
bool comparable(QByteArrayView in)
{
    if (!QUtf8StringView(in).isValidUtf8())
        return false;
    int depth = 0, digits = 0;
    for (char c : in) {
        if (uchar(c) < 0x20 && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == '[' || c == '{')
            ++depth;
        if (depth > 200)
            return false;
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits > 15)
            return false;
    }
    return true;
}

// A text as the decoder reads it: a surrogate without its other half is
// U+FFFD, as it has no UTF-8 form either.
QString halvesReplaced(const QString &s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar(0xFFFD);
    }
    return out;
}

// A number in a text column is kept as its literal text by the decoder
// ("-2e3") and as the number's own text by Qt's reader ("-2000"): the same
// value when both read as the same number.
bool sameTable(const QJsonObject &a, const QJsonObject &b)
{
    // Column names are texts like any other: a lone surrogate is U+FFFD there too.
    const QJsonArray ka = a.value(QStringLiteral("columns")).toArray(), kb = b.value(QStringLiteral("columns")).toArray();
    if (ka.size() != kb.size())
        return false;
    for (qsizetype i = 0; i < ka.size(); ++i) {
        QJsonObject x = ka.at(i).toObject(), y = kb.at(i).toObject();
        const QString ad = QStringLiteral("name");
        if (x.value(ad).toString() != halvesReplaced(y.value(ad).toString()))
            return false;
        x.remove(ad);
        y.remove(ad);
        if (x != y)
            return false;
    }
    const QJsonArray da = a.value(QStringLiteral("data")).toArray(), db = b.value(QStringLiteral("data")).toArray();
    if (da.size() != db.size())
        return false;
    for (qsizetype c = 0; c < da.size(); ++c) {
        const QJsonArray ca = da.at(c).toArray(), cb = db.at(c).toArray();
        if (ca.size() != cb.size())
            return false;
        for (qsizetype r = 0; r < ca.size(); ++r) {
            const QJsonValue x = ca.at(r), y = cb.at(r);
            if (x == y || (x.isString() && y.isString() && x.toString() == halvesReplaced(y.toString())))
                continue;
            bool okX = false, okY = false;
            if (!(x.isString() && y.isString() && x.toString().toDouble(&okX) == y.toString().toDouble(&okY) && okX && okY))
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in(reinterpret_cast<const char *>(data), qsizetype(size));
    varo::DataSet fast;
    bool fastOk = true;
    QString fastError;
    try {
        varo::decodeTable(in, fast);
    } catch (const std::exception &e) {
        fastOk = false;
        fastError = QString::fromUtf8(e.what());
    }
    if (!comparable(in))
        return 0;
    varo::DataSet plain;
    bool plainOk = false;
    QString plainError;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(in.toByteArray(), &pe);
    if (pe.error == QJsonParseError::NoError && doc.isObject()) {
        try {
            varo::dataSetFromJson(doc.object(), plain);
            plainOk = true;
        } catch (const std::exception &e) {
            plainError = QString::fromUtf8(e.what());
        }
    } else {
        plainError = pe.errorString();
    }
    // The decoder must refuse all that Qt's reader refuses; the other way
    // round the plain reader is lenient about value kinds (it takes a
    // boolean in a text column, for one) where the decoder keeps to the
    // documented kinds, so a refusal the plain reader does not share is no
    // fault of the decoder's.
    if (fastOk && !plainOk) {
        std::fprintf(stderr, "accept/refuse differ: decoder %s (%s), Qt reader %s (%s)\n", fastOk ? "accepts" : "refuses",
                     qPrintable(fastError), plainOk ? "accepts" : "refuses", qPrintable(plainError));
        std::abort();
    }
    if (fastOk && plainOk) {
        const QJsonObject ja = varo::dataSetToJson(fast), jb = varo::dataSetToJson(plain);
        if (!sameTable(ja, jb)) {
            const QByteArray a = QJsonDocument(ja).toJson(QJsonDocument::Compact);
            const QByteArray b = QJsonDocument(jb).toJson(QJsonDocument::Compact);
            std::fprintf(stderr, "values differ:\n decoder  %s\n Qt reader %s\n", a.left(2000).constData(), b.left(2000).constData());
            std::abort();
        }
    }
    return 0;
}
