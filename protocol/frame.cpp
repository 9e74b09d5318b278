/*
 * Messages travel as length-prefixed frames: a 4-byte big-endian body length, followed by the body
 * bytes. On the writing side, beginFrame reserves the head, appendJson serialises the body itself
 * (streaming strings as UTF-8 in pieces), and finishFrame patches in the length, so a frame can be
 * built in place after bytes already in the buffer. On the reading side, readFrameWith reads the
 * head and then the body under a single deadline, refusing lengths above maxFrame before
 * allocating, and frameObject parses the body into a JSON object. Each read and write entry point
 * has a QAbstractSocket form, which waits through the socket's waitFor calls, and a WireSocket
 * form, which delegates to that type's own readExactly and writeAll.
 */
#include "frame.h"
#include "wiresocket.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QtEndian>

#include <QJsonArray>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace varo {

QByteArray encodeFrameBytes(QByteArrayView body)
{
    // The head is followed by the body. For example, a 10-byte body gives 14 bytes with the head
    // 00 00 00 0A.
    QByteArray out(4 + body.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    memcpy(out.data() + 4, body.data(), size_t(body.size()));
    return out;
}

QByteArray encodeFrame(const QJsonObject &message)
{
    QByteArray out;
    // The returned offset lets the frame start after bytes already in out.
    const qsizetype start = beginFrame(out);
    appendJson(out, message);
    finishFrame(out, start);
    return out;
}

qsizetype beginFrame(QByteArray &out)
{
    const qsizetype start = out.size();
    // These zero bytes are a placeholder that finishFrame overwrites.
    out.append(4, '\0');
    return start;
}

void finishFrame(QByteArray &out, qsizetype start)
{
    // The length is everything written since start, minus the head. For example, with start 0 and
    // out at 14 bytes, the length is 10. Call this only after the body is complete.
    qToBigEndian<quint32>(quint32(out.size() - start - 4), out.data() + start);
}

namespace {

// The bytes `text` takes as a JSON string, quotes included: room made once,
// so that a long text never moves its bytes while it is written.
qsizetype jsonStringBytes(QStringView text)
{
    // The count starts at 2 for the two quotes.
    qsizetype n = 2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
                n += 2;
            else
                n += c < 0x20 ? 6 : 1;
        } else if (c < 0x800) {
            // Code points U+0080 to U+07FF take two UTF-8 bytes.
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A valid pair is one code point above U+FFFF, which takes four bytes. The low half is
            // skipped.
            n += 4;
            ++i;
        } else {
            n += 3;  // a lone surrogate too, as U+FFFD
        }
    }
    return n;
}

}  // namespace

void appendJsonEscaped(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    const char *run = p;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Bytes at or above 0x20, other than the quote and backslash, are copied in runs. This
        // includes UTF-8 multibyte sequences, so non-ASCII text passes through unescaped.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The pending run is flushed before the escape, and the next run starts after the escaped
        // byte.
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(esc, 6);
        }
        }
    }
    // The bytes after the last escape are copied here.
    out.append(run, end - run);
}

qsizetype jsonEscapedBytes(QByteArrayView utf8)
{
    qsizetype n = utf8.size();
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            n += 1;
        else if (c < 0x20)
            n += 5;
    }
    return n;
}

void appendJsonString(QByteArray &out, QStringView text)
{
    // Through UTF-8 a piece at a time: a long text costs no second copy of
    // itself on the way. The room includes a little for what a message
    // writes after it (closing brackets), which would otherwise move the
    // whole of it to a larger buffer.
    out.reserve(out.size() + jsonStringBytes(text) + 64);
    out.append('"');
    // Each piece is at most 64K UTF-16 units, which bounds the temporary UTF-8 copy that toUtf8
    // makes.
    constexpr qsizetype kPiece = 64 * 1024;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype n = std::min(kPiece, text.size() - from);
        // A surrogate pair stays together.
        if (from + n < text.size() && text[from + n - 1].isHighSurrogate())
            --n;
        // This keeps the loop advancing if trimming ever leaves nothing. With 64K pieces, the trim
        // leaves at least 65535 units.
        if (n == 0)
            n = std::min<qsizetype>(2, text.size() - from);
        appendJsonEscaped(out, text.mid(from, n).toUtf8());
        from += n;
    }
    out.append('"');
}

void appendJson(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Undefined is written as null too, since JSON has no undefined.
        out.append("null", 4);
        break;
    case QJsonValue::Bool:
        value.toBool() ? out.append("true", 4) : out.append("false", 5);
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // NaN and the infinities have no JSON form, so they are written as null.
        if (!std::isfinite(d))
            out.append("null", 4);
        else if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            out.append(QByteArray::number(qint64(d)));
        else
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        break;
    }
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = value.toArray();
        out.append('[');
        // Elements are comma-separated with no whitespace, and nested values recurse.
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i)
                out.append(',');
            appendJson(out, a.at(i));
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = value.toObject();
        out.append('{');
        bool first = true;
        // Members follow the object's iteration order. Keys go through appendJsonString, so they
        // are escaped like any other string.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            appendJsonString(out, it.key());
            out.append(':');
            appendJson(out, it.value());
        }
        out.append('}');
        break;
    }
    }
}

namespace {

bool readExactly(QAbstractSocket &s, char *dst, qint64 n, QDeadlineTimer deadline, QString *error)
{
    qint64 got = 0;
    while (got < n) {
        if (s.bytesAvailable() == 0) {
            // Bytes still buffered after the peer closes are read first. Only an empty buffer on a
            // socket that is no longer connected counts as closed.
            if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0) {
                *error = QStringLiteral("Bağlantı kapandı");
                return false;
            }
            // The wait uses what remains of the shared deadline, never less than 1 ms. A failed
            // wait is reported as a timeout once the deadline has passed, and as a closed
            // connection otherwise.
            if (!s.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                *error = deadline.hasExpired() ? QStringLiteral("Sunucu zamanında cevap vermedi")
                                               : QStringLiteral("Bağlantı kapandı");
                return false;
            }
        }
        // read may return fewer bytes than asked for, and the loop continues until n bytes have
        // arrived.
        const qint64 r = s.read(dst + got, n - got);
        if (r < 0) {
            *error = s.errorString();
            return false;
        }
        got += r;
    }
    return true;
}

}  // namespace

namespace {

// One frame's body through `read(dst, n, deadline, error)`.
template <class ReadExactly>
std::optional<QByteArray> readFrameWith(ReadExactly read, int timeoutMs, qint64 maxFrame, QString *error)
{
    // The local string lets every path write an error even when the caller passes none.
    QString dummy;
    if (!error)
        error = &dummy;
    // One deadline covers the head and the body, so timeoutMs bounds the whole frame rather than
    // each read.
    const QDeadlineTimer deadline(timeoutMs);
    char head[4];
    if (!read(head, 4, deadline, error))
        return std::nullopt;
    // For example, the head 00 00 01 00 gives 256.
    const quint32 len = qFromBigEndian<quint32>(head);
    // The length is checked before the body buffer is allocated.
    if (qint64(len) > maxFrame) {
        *error = QStringLiteral("Çerçeve çok büyük (%1 bayt)").arg(len);
        return std::nullopt;
    }
    // The buffer is left uninitialised because the read either fills every byte or the frame is
    // dropped.
    QByteArray body(qsizetype(len), Qt::Uninitialized);
    if (!read(body.data(), len, deadline, error))
        return std::nullopt;
    return body;
}

std::optional<QJsonObject> frameObject(const std::optional<QByteArray> &body, QString *error)
{
    // A failed read passes through, keeping the reader's error message.
    if (!body)
        return std::nullopt;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(*body, &pe);
    // Text that is valid JSON but not an object, such as an array, is also refused.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("Geçersiz çerçeve: %1").arg(pe.errorString());
        return std::nullopt;
    }
    return doc.object();
}

}  // namespace

std::optional<QByteArray> readFrameBytes(QAbstractSocket &socket, int timeoutMs, qint64 maxFrame, QString *error)
{
    // The lambda adapts each socket type to the read signature readFrameWith expects.
    return readFrameWith([&](char *dst, qint64 n, QDeadlineTimer d, QString *e) { return readExactly(socket, dst, n, d, e); },
                         timeoutMs, maxFrame, error);
}

std::optional<QByteArray> readFrameBytes(WireSocket &socket, int timeoutMs, qint64 maxFrame, QString *error)
{
    return readFrameWith([&](char *dst, qint64 n, QDeadlineTimer d, QString *e) { return socket.readExactly(dst, n, d, e); },
                         timeoutMs, maxFrame, error);
}

std::optional<QJsonObject> readFrame(QAbstractSocket &socket, int timeoutMs, qint64 maxFrame, QString *error)
{
    return frameObject(readFrameBytes(socket, timeoutMs, maxFrame, error), error);
}

std::optional<QJsonObject> readFrame(WireSocket &socket, int timeoutMs, qint64 maxFrame, QString *error)
{
    return frameObject(readFrameBytes(socket, timeoutMs, maxFrame, error), error);
}

bool writeFrame(QAbstractSocket &socket, const QJsonObject &message, int timeoutMs, QString *error)
{
    // The whole body is serialised first so that its length is known for the head.
    QByteArray body;
    appendJson(body, message);
    return writeFrameBytes(socket, body, timeoutMs, error);
}

bool writeFrameBytes(QAbstractSocket &socket, QByteArrayView body, int timeoutMs, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    // The length must fit the 32-bit head.
    if (body.size() > qsizetype(std::numeric_limits<quint32>::max())) {
        *error = QStringLiteral("Çerçeve çok büyük (%1 bayt)").arg(body.size());
        return false;
    }
    char head[4];
    qToBigEndian<quint32>(quint32(body.size()), head);
    // The head is queued on the socket before the body. write reports how many bytes it accepted.
    if (socket.write(head, 4) != 4) {
        *error = socket.errorString();
        return false;
    }
    return writeBytes(socket, body, timeoutMs, error);
}

bool writeBytes(QAbstractSocket &socket, QByteArrayView bytes, int timeoutMs, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    // The whole buffer is queued first, then flushed by the loop below.
    if (socket.write(bytes.data(), bytes.size()) != bytes.size()) {
        *error = socket.errorString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    // The deadline starts after queueing, and the loop waits until the socket's outgoing buffer is
    // empty.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
            *error = socket.errorString();
            return false;
        }
    }
    return true;
}

bool writeBytes(WireSocket &socket, QByteArrayView bytes, int timeoutMs, QString *error)
{
    QString dummy;
    // writeAll does the waiting itself, and a local string receives the error when the caller
    // passes none.
    return socket.writeAll(bytes.data(), bytes.size(), QDeadlineTimer(timeoutMs), error ? error : &dummy);
}

}  // namespace varo
