#include "methodserver.h"

#include "frame.h"
#include "tablecodec.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varo {

MethodServer::MethodServer(Handler handler, QThreadPool *pool, QObject *parent)
    : MethodServer(AnswerHandler([h = std::move(handler)](const QString &m, const QJsonArray &p) {
                       const QJsonObject a = h(m, p);
                       return MethodAnswer{a.value(QStringLiteral("result")), a.value(QStringLiteral("out")).toObject(), nullptr};
                   }),
                   pool, parent)
{
}

struct MethodServer::Core {
    PeerHandler handler;
    QThreadPool *pool = nullptr;
    std::atomic<qint64> maxFrame{kDefaultMaxFrame};
    std::atomic<int> idleMs{30000};
    std::atomic<int> requestMs{60000};
    std::atomic<int> maxConnections{1024};
    std::atomic<int> open{0};
    std::atomic<int> refusing{0};
    // Requests handed to the pool and not yet back: the server waits for them
    // before its connections go.
    std::mutex jobsMutex;
    std::condition_variable jobsDone;
    int jobs = 0;
};

namespace {

int defaultMaxConnections()
{
    // Past the descriptor limit accept() fails and the listener stops taking
    // anyone; some descriptors stay for the database, the web side and the
    // refusals.
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return 10000;
    return int(std::clamp<rlim_t>(r.rlim_cur > 512 ? r.rlim_cur - 256 : r.rlim_cur / 2, 8, 100000));
}

}  // namespace

MethodServer::MethodServer(AnswerHandler handler, QThreadPool *pool, QObject *parent)
    : MethodServer(PeerHandler([h = std::move(handler)](const QString &m, const QJsonArray &p, Peer &) { return h(m, p); }), pool,
                   parent)
{
}

MethodServer::MethodServer(PeerHandler handler, QThreadPool *pool, QObject *parent)
    : QTcpServer(parent), m_core(std::make_shared<Core>())
{
    m_core->handler = std::move(handler);
    m_core->pool = pool;
    m_core->maxConnections = defaultMaxConnections();
    // Many callers at once (a new connection per call) must not find the
    // backlog full and wait for the SYN to be resent.
    setListenBacklogSize(1024);
}

void MethodServer::setMaxFrame(qint64 bytes) { m_core->maxFrame = bytes; }
void MethodServer::setIdleTimeout(int ms) { m_core->idleMs = std::max(1, ms); }
void MethodServer::setRequestDeadline(int ms) { m_core->requestMs = std::max(1, ms); }
void MethodServer::setMaxConnections(int n) { m_core->maxConnections = std::max(1, n); }
void MethodServer::setIoThreads(int n) { m_ioThreads = std::clamp(n, 1, 64); }
int MethodServer::openConnections() const { return m_core->open; }

QJsonArray positionalAnswer(const MethodInfo &method, const QJsonObject &answer)
{
    const QJsonObject out = answer.value(QStringLiteral("out")).toObject();
    QJsonArray values;
    for (const MethodParam &p : method.params)
        values.append(p.out ? out.value(p.name) : QJsonValue());
    values.append(method.result == u"-" ? QJsonValue() : answer.value(QStringLiteral("result")));
    return values;
}

namespace {

// Hands the UTF-8 of a text value to `sink` as the CBOR writer produces it,
// which it does straight from the value's storage: a text the request held
// in UTF-8 (one without escapes) reaches the sink without any copy of it.
// Only the CBOR head before the text is skipped here.
class TextBytes : public QIODevice {
public:
    explicit TextBytes(std::function<void(QByteArrayView)> sink) : m_sink(std::move(sink))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 n) override
    {
        qint64 at = 0;
        while (at < n && m_head != 0) {
            if (m_head < 0) {
                // A text of known length: major type 3, its length in the
                // head's low bits or in the 1, 2, 4 or 8 bytes after it.
                const auto b = static_cast<unsigned char>(data[at]);
                const int info = b & 31;
                if ((b >> 5) != 3 || info > 27) {
                    m_failed = true;
                    return -1;
                }
                m_head = info < 24 ? 0 : 1 << (info - 24);
            } else {
                --m_head;
            }
            ++at;
        }
        if (at < n)
            m_sink(QByteArrayView(data + at, n - at));
        return n;
    }

private:
    std::function<void(QByteArrayView)> m_sink;
    int m_head = -1;  // head bytes still to skip, -1 before the first
    bool m_failed = false;
};

// A text value of a parsed request as a JSON string, written from the UTF-8
// the request holds rather than through a QString twice its size.
void appendJsonText(QByteArray &out, const QCborValue &text)
{
    qsizetype bytes = 2;
    TextBytes count([&](QByteArrayView utf8) { bytes += jsonEscapedBytes(utf8); });
    {
        QCborStreamWriter writer(&count);
        text.toCbor(writer);
    }
    if (count.failed()) {
        appendJsonString(out, text.toString());
        return;
    }
    out.reserve(out.size() + bytes + 64);
    out.append('"');
    TextBytes write([&](QByteArrayView utf8) { appendJsonEscaped(out, utf8); });
    {
        QCborStreamWriter writer(&write);
        text.toCbor(writer);
    }
    out.append('"');
}

}  // namespace

void appendExecuteReply(QByteArray &out, const MethodInfo &m, MethodAnswer &answer, TableForm form, const QJsonArray &request)
{
    // A stream result leaves the JSON reply and follows it as a binary
    // attachment; the reply keeps its size and attachment number. The Int64
    // out parameter beside a stream gets the byte length when the handler
    // left it out.
    QJsonValue result = m.result == u"-" ? QJsonValue() : answer.result;
    // A text the method passed back is written from the request's storage
    // (UTF-8 for a text sent without escapes), never decoded to a QString
    // twice its size; any other text from its own copy, the JSON values
    // holding it let go first.
    QString text;
    QCborValue passed;
    const bool isText = result.isString() && m.result == u"S";
    if (isText) {
        const qsizetype at = answer.passedBack;
        if (at >= 0 && at < request.size() && request.at(at).isString())
            passed = QCborArray::fromJsonArray(request).at(at);  // shares the request's storage
        else
            text = result.toString();
        result = QJsonValue();
        answer.result = QJsonValue();
    }
    QByteArray stream;
    qint64 streamSize = -1;
    if (m.result == u"T" && !answer.table && result.isObject()) {
        const QJsonObject o = result.toObject();
        if (o.contains(QStringLiteral("base64"))) {
            stream = QByteArray::fromBase64(o.value(QStringLiteral("base64")).toString().toLatin1());
            streamSize = stream.size();
            result = QJsonObject{{QStringLiteral("size"), double(streamSize)}, {QStringLiteral("attachment"), 0}};
        }
    }
    const bool table = answer.table && m.result != u"-";
    // Every table result goes as an attachment once asked, also one a
    // handler gave as JSON; only a missing table stays an inline null.
    const bool tableAttached = form != TableForm::Inline && m.result == u"R" && (table || !(result.isNull() || result.isUndefined()));
    // Room for the table up front: growing the reply step by step would copy
    // what was written so far each time.
    if (table)
        out.reserve(out.size() + qsizetype(answer.table->recordCount()) * answer.table->fieldCount() * 12 + 4096);
    const qsizetype start = beginFrame(out);
    out.append("{\"values\":[", 11);
    for (const MethodParam &p : m.params) {
        QJsonValue v = p.out ? answer.out.value(p.name) : QJsonValue();
        if (streamSize >= 0 && p.out && p.kind == u"L" && (v.isNull() || v.isUndefined()))
            v = double(streamSize);
        appendJson(out, v);
        out.append(',');
    }
    if (tableAttached)
        out.append("{\"attachment\":0}");
    else if (table)
        encodeTable(*answer.table, out);
    else if (passed.isString())
        appendJsonText(out, passed);
    else if (isText)
        appendJsonString(out, text);
    else
        appendJson(out, result);
    out.append(']');
    if (tableAttached || streamSize >= 0)
        out.append(",\"attachments\":1");
    out.append('}');
    finishFrame(out, start);
    if (tableAttached) {
        const qsizetype at = beginFrame(out);
        if (table)
            encodeTable(*answer.table, out);
        else
            appendJson(out, result);
        finishFrame(out, at);
    } else if (streamSize >= 0) {
        const qsizetype at = beginFrame(out);
        out.append(stream);
        finishFrame(out, at);
    }
}

namespace {

// Read in pieces of this size into a buffer of the thread's, keeping only
// what came; a larger frame is read straight into a buffer of its own size.
constexpr qsizetype kPiece = 64 * 1024;
// Requests up to this size are parsed on the I/O thread (a handshake, a
// prepare, the JSON of a small execute); larger ones on a worker.
constexpr qsizetype kInlineFrame = 64 * 1024;
// Answers the peer has not read yet beyond which the connection is not read
// and no further request is taken up.
constexpr qsizetype kMaxUnsent = 256 * 1024;
constexpr qint64 kHandshakeFrame = 4096;
// Refused newcomers waiting for their error answer to go out; beyond it they
// are hung up on straight away.
constexpr int kMaxRefusing = 256;
// After an error answer the peer's input is read and dropped this long, so
// that closing does not reset the connection under the answer.
constexpr qint64 kLingerMs = 1000;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QJsonObject errorReply(const QString &text)
{
    return {{QStringLiteral("error"), text}};
}

void queue(QByteArray &out, const QJsonObject &message)
{
    const qsizetype start = beginFrame(out);
    appendJson(out, message);
    finishFrame(out, start);
}

std::optional<QJsonObject> parseRequest(const QByteArray &body, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("Geçersiz çerçeve: %1").arg(pe.errorString());
        return std::nullopt;
    }
    return doc.object();
}

// What one connection agreed so far. Touched by one thread at a time: its
// I/O thread, or the worker that runs its one request in flight.
struct Conversation {
    bool greeted = false;
    TableForm form = TableForm::Inline;
    // Handles are numbered from 0 in the order of the prepares on this
    // connection, so a client can send an execute right behind its prepare.
    std::vector<const MethodInfo *> prepared;
    // Who the client says it is; the application decides what that is worth.
    Peer peer;
};

enum class Next { Continue, Close };

// Answers one request into `out`. The handler runs only for an execute.
Next converse(Conversation &c, std::optional<QJsonObject> &msg, const QString &error,
              const MethodServer::PeerHandler *handler, QByteArray &out)
{
    if (!msg) {
        queue(out, errorReply(error));
        return Next::Close;
    }
    if (!c.greeted) {
        // Handshake first: anything else closes the connection.
        if (msg->value(QStringLiteral("context")).toString() != kDataSnapContext
            || msg->value(QStringLiteral("version")).toInt() != kProtocolVersion) {
            queue(out, errorReply(QStringLiteral("Desteklenmeyen protokol")));
            return Next::Close;
        }
        // A client that reads table results as attachment frames says so; the
        // answer confirms it. Others get them inside the reply as before.
        const bool tableFrames = msg->value(QStringLiteral("tableFrames")).toBool();
        c.form = tableFrames ? TableForm::Frame : TableForm::Inline;
        QJsonObject welcome{{QStringLiteral("version"), kProtocolVersion}};
        if (tableFrames)
            welcome.insert(QStringLiteral("tableFrames"), true);
        queue(out, welcome);
        c.peer.login = msg->value(QStringLiteral("login")).toObject();
        c.greeted = true;
        return Next::Continue;
    }
    if (msg->contains(QStringLiteral("prepare"))) {
        const MethodInfo *m = findMethod(msg->value(QStringLiteral("prepare")).toString());
        if (!m) {
            queue(out, errorReply(QStringLiteral("Bilinmeyen metot: %1").arg(msg->value(QStringLiteral("prepare")).toString())));
            return Next::Close;
        }
        QJsonArray params;
        for (const MethodParam &p : m->params)
            params.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("kind"), p.kind}, {QStringLiteral("out"), p.out}});
        c.prepared.push_back(m);
        queue(out, {{QStringLiteral("handle"), int(c.prepared.size() - 1)}, {QStringLiteral("params"), params},
                    {QStringLiteral("result"), m->result}});
        return Next::Continue;
    }
    if (msg->contains(QStringLiteral("execute"))) {
        const int h = msg->value(QStringLiteral("execute")).toInt(-1);
        if (h < 0 || h >= int(c.prepared.size())) {
            queue(out, errorReply(QStringLiteral("Geçersiz komut")));
            return Next::Close;
        }
        const MethodInfo &m = *c.prepared[std::size_t(h)];
        QJsonArray values = msg->value(QStringLiteral("values")).toArray();
        // The rest of the request goes before the method runs; its values go
        // once it has answered (an answer may share a text with them).
        msg.reset();
        if (values.size() != qsizetype(m.params.size())) {
            queue(out, errorReply(QStringLiteral("%1: %2 değer bekleniyordu").arg(m.name).arg(m.params.size())));
            return Next::Close;
        }
        if (!handler) {
            queue(out, errorReply(QStringLiteral("Sunucu hatası: metot çalıştırılamadı")));
            return Next::Close;
        }
        MethodAnswer answer;
        try {
            answer = (*handler)(m.name, values, c.peer);
        } catch (const std::exception &e) {
            queue(out, errorReply(QString::fromUtf8(e.what())));
            return Next::Continue;
        }
        // Values the answer does not pass back go before it is written.
        const QJsonArray request = answer.passedBack >= 0 ? std::move(values) : QJsonArray();
        values = QJsonArray();
        appendExecuteReply(out, m, answer, c.form, request);
        return Next::Continue;
    }
    queue(out, errorReply(QStringLiteral("Bilinmeyen istek")));
    return Next::Close;
}

class Channel;

// Counts a newcomer in: true to serve it (`refuse` set when it only gets
// the error answer), false when even refusing is beyond the bound.
bool admit(MethodServer::Core &core, bool *refuse)
{
    *refuse = false;
    if (core.open.load() >= core.maxConnections.load()) {
        if (core.refusing.load() >= kMaxRefusing)
            return false;
        *refuse = true;
        ++core.refusing;
    } else {
        ++core.open;
    }
    return true;
}

// The connections of one I/O thread and the clock that times them out.
class IoLoop : public QObject {
public:
    explicit IoLoop(std::shared_ptr<MethodServer::Core> core) : m_core(std::move(core)) {}

    void start()
    {
        m_sweep = new QTimer(this);
        m_sweep->setInterval(250);
        connect(m_sweep, &QTimer::timeout, this, &IoLoop::sweep);
        m_sweep->start();
    }
    void adopt(int fd, bool refuse);
    void closeAll();
    void sweep();

    // Takes connections off the listening socket on this thread; every
    // loop watches it and whoever wakes first takes what is there.
    void watch(int listenFd)
    {
        m_listenFd = listenFd;
        m_accept = new QSocketNotifier(qintptr(listenFd), QSocketNotifier::Read, this);
        connect(m_accept, &QSocketNotifier::activated, this, &IoLoop::acceptSome);
    }
    void unwatch()
    {
        delete m_accept;
        m_accept = nullptr;
        m_listenFd = -1;
    }

private:
    void acceptSome()
    {
        for (int i = 0; i < 64 && m_accept; ++i) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                bool refuse = false;
                if (admit(*m_core, &refuse))
                    adopt(fd, refuse);
                else
                    ::close(fd);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // No descriptor left: try again once some connections closed.
                m_accept->setEnabled(false);
                QTimer::singleShot(200, this, [this] {
                    if (m_accept)
                        m_accept->setEnabled(true);
                });
            }
            return;
        }
    }

    std::shared_ptr<MethodServer::Core> m_core;
    QTimer *m_sweep = nullptr;
    QSocketNotifier *m_accept = nullptr;
    int m_listenFd = -1;
};

// One accepted connection, driven by its socket's readiness on its I/O
// thread. Input is split into frames here; requests are taken up one at a
// time, in order; answers collect in `m_out` and leave as the socket takes
// them.
class Channel : public QObject {
public:
    Channel(int fd, std::shared_ptr<MethodServer::Core> core, bool refuse, QObject *parent)
        : QObject(parent), m_fd(fd), m_core(std::move(core)), m_refused(refuse)
    {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_read = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        m_write = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
        m_write->setEnabled(false);
        connect(m_read, &QSocketNotifier::activated, this, &Channel::onReadable);
        connect(m_write, &QSocketNotifier::activated, this, &Channel::onWritable);
        m_lastActivity = m_lastProgress = nowMs();
        if (refuse) {
            queue(m_out, errorReply(QStringLiteral("Sunucu meşgul: açık bağlantı sınırına (%1) ulaşıldı, biraz sonra yeniden deneyin")
                                        .arg(m_core->maxConnections.load())));
            m_closing = true;
        }
        pump();
    }
    ~Channel() override
    {
        release();
        closeLingering();
    }

    void sweep(qint64 now)
    {
        if (m_fd < 0)
            return;
        if (m_draining) {
            if (now >= m_drainUntil)
                drop();
            return;
        }
        if (m_job)
            return;  // a handler at work is not the peer's delay
        const qint64 idle = m_core->idleMs;
        if (unsent() > 0) {
            // The peer does not read its answers.
            if (now - m_lastProgress > idle)
                drop();
            return;
        }
        if (m_closing)
            return;
        const bool partial = m_in.size() > m_pos;
        if (partial && now - m_frameStart > m_core->requestMs)
            fail(QStringLiteral("İstek zamanında tamamlanmadı"));
        else if (now - m_lastActivity > idle)
            fail(QStringLiteral("Sunucu zamanında cevap vermedi"));
    }

    // Work handed to the pool comes back here, on the I/O thread.
    void jobDone(const QByteArray &out, Next next, bool wrote)
    {
        m_job = false;
        if (m_fd < 0) {
            closeLingering();
            deleteLater();
            return;
        }
        if (wrote)
            m_lastProgress = nowMs();
        if (m_outPos > 0) {
            m_out.remove(0, m_outPos);
            m_outPos = 0;
        }
        if (m_out.isEmpty())
            m_out = out;
        else
            m_out.append(out);
        m_lastActivity = m_lastProgress = nowMs();
        if (next == Next::Close)
            m_closing = true;
        pump();
    }

private:
    enum class FrameState { Partial, Complete, TooBig };

    qsizetype unsent() const { return m_out.size() - m_outPos; }

    FrameState frameState(qsizetype *length = nullptr, quint32 *announced = nullptr) const
    {
        const qsizetype avail = m_in.size() - m_pos;
        if (avail < 4)
            return FrameState::Partial;
        const quint32 len = qFromBigEndian<quint32>(m_in.constData() + m_pos);
        if (announced)
            *announced = len;
        if (qint64(len) > (m_conv.greeted ? m_core->maxFrame.load() : kHandshakeFrame))
            return FrameState::TooBig;
        if (length)
            *length = qsizetype(len);
        return avail - 4 >= qsizetype(len) ? FrameState::Complete : FrameState::Partial;
    }

    bool wantRead() const
    {
        return !m_closing && !m_peerClosed && m_fd >= 0 && unsent() < kMaxUnsent && frameState() == FrameState::Partial;
    }

    void onReadable()
    {
        if (m_draining) {
            char sink[4096];
            for (;;) {
                const ssize_t n = ::read(m_fd, sink, sizeof sink);
                if (n > 0)
                    continue;
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                drop();
                return;
            }
        }
        readSome();
        pump();
    }

    void onWritable() { pump(); }

    // Reads no further than the end of the request at hand (or a piece, for
    // small ones), so what is buffered stays bounded by one request.
    void readSome()
    {
        thread_local std::unique_ptr<char[]> piece(new char[kPiece]);
        while (wantRead()) {
            const qsizetype avail = m_in.size() - m_pos;
            qsizetype length = 0;
            frameState(&length);
            const qsizetype missing = (avail < 4 ? 4 : 4 + length) - avail;
            ssize_t n;
            if (missing <= kPiece) {
                n = ::read(m_fd, piece.get(), kPiece);
                if (n > 0) {
                    compact(false);
                    m_in.append(piece.get(), qsizetype(n));
                }
            } else {
                // A large frame: one buffer of exactly its size, filled in
                // place, so it costs its size once.
                compact(true);
                const qsizetype have = m_in.size();
                m_in.reserve(have + missing);
                m_in.resize(have + missing);
                n = ::read(m_fd, m_in.data() + have, size_t(missing));
                m_in.resize(have + std::max<ssize_t>(n, 0));
            }
            if (n > 0) {
                const qint64 now = nowMs();
                if (avail == 0)
                    m_frameStart = now;
                m_lastActivity = now;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            m_peerClosed = true;  // end of input or a reset
            return;
        }
    }

    void compact(bool always)
    {
        if (m_pos == 0)
            return;
        if (m_pos == m_in.size()) {
            m_in.resize(0);
            m_pos = 0;
        } else if (always || m_pos >= kPiece) {
            m_in.remove(0, m_pos);
            m_pos = 0;
        }
    }

    void consumed(qsizetype frameBytes)
    {
        m_pos += frameBytes;
        if (m_pos == m_in.size()) {
            // A large buffer goes back once its request is taken.
            if (m_in.capacity() > 4 * kPiece)
                m_in = QByteArray();
            else
                m_in.resize(0);
            m_pos = 0;
        } else {
            m_frameStart = nowMs();
        }
    }

    // Takes up buffered requests while nothing else is in flight and the
    // peer keeps up with its answers; then writes what is ready.
    void pump()
    {
        for (;;) {
            takeUp();
            // Answers to requests that arrived together leave together: while
            // a request is at work, what is before it waits for its answer.
            if (!m_job || m_closing || m_streaming)
                flush();
            // What went out may have made room for the next request.
            if (!canTakeUp() || frameState() == FrameState::Partial)
                break;
        }
        update();
    }

    bool canTakeUp() const { return m_fd >= 0 && !m_job && !m_closing && unsent() < kMaxUnsent; }

    void takeUp()
    {
        while (canTakeUp()) {
            qsizetype length = 0;
            quint32 announced = 0;
            const FrameState state = frameState(&length, &announced);
            if (state == FrameState::TooBig) {
                queue(m_out, errorReply(QStringLiteral("Çerçeve çok büyük (%1 bayt)").arg(announced)));
                m_closing = true;
                break;
            }
            if (state == FrameState::Partial)
                break;
            if (length <= kInlineFrame) {
                QString error;
                std::optional<QJsonObject> msg = parseRequest(QByteArray::fromRawData(m_in.constData() + m_pos + 4, length), &error);
                consumed(4 + length);
                if (msg && m_conv.greeted && msg->contains(QStringLiteral("execute"))) {
                    startJob(msg, QByteArray());
                    break;
                }
                if (converse(m_conv, msg, error, nullptr, m_out) == Next::Close)
                    m_closing = true;
            } else {
                QByteArray frame;
                if (m_pos == 0 && m_in.size() == 4 + length) {
                    frame = std::move(m_in);
                    m_in = QByteArray();
                    m_pos = 0;
                } else {
                    frame = QByteArray(m_in.constData() + m_pos, 4 + length);
                    consumed(4 + length);
                }
                startJob(std::nullopt, frame);
                break;
            }
        }
    }

    void startJob(std::optional<QJsonObject> msg, QByteArray frame)
    {
        m_job = true;
        {
            std::lock_guard lock(m_core->jobsMutex);
            ++m_core->jobs;
        }
        // When nothing of ours waits on the socket, the worker writes the
        // answer itself (behind the answers held back for it): the caller
        // gets it without a turn through the I/O thread. What the socket
        // does not take comes back with the rest.
        const bool direct = !m_streaming && !m_broken;
        QByteArray prefix;
        if (direct) {
            prefix = std::move(m_out);
            m_out = QByteArray();
            m_outPos = 0;
        }
        const int fd = direct ? m_fd : -1;
        Channel *raw = this;
        std::shared_ptr<MethodServer::Core> core = m_core;
        Conversation *conv = &m_conv;
        m_core->pool->start([raw, core, conv, msg, frame, prefix, fd]() mutable {
            QByteArray out = std::move(prefix);
            Next next;
            {
                std::optional<QJsonObject> request = std::move(msg);
                QString error;
                if (!frame.isNull()) {
                    request = parseRequest(QByteArray::fromRawData(frame.constData() + 4, frame.size() - 4), &error);
                    frame = QByteArray();  // the request's bytes go before the method runs
                }
                next = converse(*conv, request, error, &core->handler, out);
            }
            qsizetype sent = 0;
            while (fd >= 0 && sent < out.size()) {
                const ssize_t n = ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent += n;
                else if (!(n < 0 && errno == EINTR))
                    break;  // full, or broken: the I/O thread carries on or finds out
            }
            if (sent == out.size())
                out = QByteArray();
            else if (sent > 0)
                out.remove(0, sent);
            // The channel outlives its request in flight (its descriptor too:
            // it only marks itself dropped meanwhile), and the server waits
            // for this count.
            QMetaObject::invokeMethod(raw, [raw, out, next, sent] { raw->jobDone(out, next, sent > 0); }, Qt::QueuedConnection);
            {
                std::lock_guard lock(core->jobsMutex);
                --core->jobs;
            }
            core->jobsDone.notify_all();
        });
    }

    void flush()
    {
        if (m_fd < 0 || m_broken)
            return;
        // A fresh connection starts with a small send buffer that grows only
        // as replies go out; a large table would leave in many small turns,
        // each waiting for the client to read. Room for it all at once.
        if (unsent() > m_sendBuffer && m_sendBuffer < kMaxSendBuffer) {
            m_sendBuffer = int(std::min<qsizetype>(unsent(), kMaxSendBuffer));
            ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &m_sendBuffer, sizeof m_sendBuffer);
        }
        while (m_outPos < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.constData() + m_outPos, size_t(m_out.size() - m_outPos), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                m_outPos += n;
                m_lastProgress = m_lastActivity = nowMs();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_streaming = true;
                return;
            }
            m_broken = true;
            m_out = QByteArray();
            m_outPos = 0;
            return;
        }
        m_streaming = false;
        if (m_out.capacity() > 4 * kPiece)
            m_out = QByteArray();
        else
            m_out.resize(0);
        m_outPos = 0;
    }

    // Notifiers as the state wants them, and the end of the connection once
    // nothing is left to do on it.
    void update()
    {
        if (m_fd < 0)
            return;
        if (m_broken) {
            drop();
            return;
        }
        if (m_closing && !m_job && unsent() == 0 && !m_draining) {
            if (m_peerClosed) {
                drop();
                return;
            }
            // The error answer is out; the peer's input is read and dropped
            // for a moment so that closing does not reset the connection
            // under the answer.
            ::shutdown(m_fd, SHUT_WR);
            m_draining = true;
            m_drainUntil = nowMs() + kLingerMs;
        }
        if (!m_closing && m_peerClosed && !m_job && unsent() == 0 && frameState() != FrameState::Complete) {
            drop();
            return;
        }
        m_read->setEnabled(m_draining || wantRead());
        // Answers held back for the one in the making are not waiting for
        // the socket.
        m_write->setEnabled(unsent() > 0 && (!m_job || m_streaming));
    }

    void fail(const QString &text)
    {
        queue(m_out, errorReply(text));
        m_closing = true;
        pump();
    }

    // Closes the socket now; the object goes once no request of it is in
    // flight.
    void drop()
    {
        release();
        if (!m_job)
            deleteLater();
    }

    void release()
    {
        if (m_fd < 0)
            return;
        delete m_read;
        delete m_write;
        m_read = m_write = nullptr;
        if (m_job) {
            // A worker may still write to it: hang up now, give the number
            // back once the worker is done.
            ::shutdown(m_fd, SHUT_RDWR);
            m_lingering = m_fd;
        } else {
            ::close(m_fd);
        }
        m_fd = -1;
        m_in = QByteArray();
        m_out = QByteArray();
        m_outPos = m_pos = 0;
        if (m_refused)
            --m_core->refusing;
        else
            --m_core->open;
    }

    void closeLingering()
    {
        if (m_lingering >= 0)
            ::close(m_lingering);
        m_lingering = -1;
    }

    int m_fd;
    int m_lingering = -1;  // dropped while a worker had it
    std::shared_ptr<MethodServer::Core> m_core;
    const bool m_refused;
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    Conversation m_conv;
    QByteArray m_in;
    qsizetype m_pos = 0;
    QByteArray m_out;
    qsizetype m_outPos = 0;
    static constexpr int kMaxSendBuffer = 4 * 1024 * 1024;
    int m_sendBuffer = 64 * 1024;
    bool m_job = false;         // a request is with the pool
    bool m_closing = false;     // the last answer is queued: send it and hang up
    bool m_draining = false;    // sent; reading and dropping until the peer goes
    bool m_peerClosed = false;  // no more input will come
    bool m_broken = false;      // a write failed: nothing more can be sent
    bool m_streaming = false;   // the socket took less than was there: answers go as it takes them
    qint64 m_lastActivity = 0;
    qint64 m_lastProgress = 0;  // last time answers went out
    qint64 m_frameStart = 0;
    qint64 m_drainUntil = 0;
};

void IoLoop::adopt(int fd, bool refuse)
{
    new Channel(fd, m_core, refuse, this);
}

void IoLoop::sweep()
{
    const qint64 now = nowMs();
    for (QObject *o : children())
        if (auto *c = dynamic_cast<Channel *>(o))
            c->sweep(now);
}

void IoLoop::closeAll()
{
    if (m_sweep)
        m_sweep->stop();
    std::vector<Channel *> channels;
    for (QObject *o : children())
        if (auto *c = dynamic_cast<Channel *>(o))
            channels.push_back(c);
    qDeleteAll(channels);
}

}  // namespace

void MethodServer::startIo()
{
    for (int i = 0; i < m_ioThreads; ++i) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("wire-io-%1").arg(i));
        auto *loop = new IoLoop(m_core);
        loop->moveToThread(thread);
        thread->start();
        QMetaObject::invokeMethod(loop, [loop] { loop->start(); }, Qt::QueuedConnection);
        m_threads.push_back(thread);
        m_loops.push_back(loop);
    }
}

MethodServer::~MethodServer()
{
    close();
    if (m_threads.empty())
        return;
    // Requests in flight come back to their connections first.
    {
        std::unique_lock lock(m_core->jobsMutex);
        m_core->jobsDone.wait(lock, [this] { return m_core->jobs == 0; });
    }
    for (QObject *loop : m_loops)
        QMetaObject::invokeMethod(loop, [loop] { static_cast<IoLoop *>(loop)->closeAll(); }, Qt::BlockingQueuedConnection);
    for (QThread *thread : m_threads) {
        thread->quit();
        thread->wait();
    }
    for (QObject *loop : m_loops)
        delete loop;
    qDeleteAll(m_threads);
}

bool MethodServer::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    pauseAccepting();
    if (m_threads.empty())
        startIo();
    const int fd = int(socketDescriptor());
    for (QObject *loop : m_loops)
        QMetaObject::invokeMethod(loop, [loop, fd] { static_cast<IoLoop *>(loop)->watch(fd); }, Qt::BlockingQueuedConnection);
    return true;
}

void MethodServer::close()
{
    for (QObject *loop : m_loops)
        QMetaObject::invokeMethod(loop, [loop] { static_cast<IoLoop *>(loop)->unwatch(); }, Qt::BlockingQueuedConnection);
    QTcpServer::close();
}

// Only what the listener took before the I/O threads watched it.
void MethodServer::incomingConnection(qintptr socketDescriptor)
{
    const int fd = int(socketDescriptor);
    if (m_threads.empty())
        startIo();
    bool refuse = false;
    if (!admit(*m_core, &refuse)) {
        ::close(fd);
        return;
    }
    QObject *loop = m_loops[m_next++ % m_loops.size()];
    QMetaObject::invokeMethod(loop, [loop, fd, refuse] { static_cast<IoLoop *>(loop)->adopt(fd, refuse); }, Qt::QueuedConnection);
}

}  // namespace varo
