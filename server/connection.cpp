/*
 * Holds one TCP connection to the order server. The address comes from build macros, which
 * environment variables can override. Open creates the socket and resets the per-connection state.
 * appendHandshake puts the handshake in front of the first request, and readHandshakeAnswer reads
 * its answer before that request's answer. BaglantiKur retries Open and reports a final failure
 * through a process-wide reporter that is guarded by a mutex.
 */
#include "connection.h"

#include "protocol/frame.h"
#include "protocol/wiresocket.h"

#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <mutex>

#ifndef VARO_PORTAL_HOST
#define VARO_PORTAL_HOST "localhost"
#endif
#ifndef VARO_PORTAL_PORT
#define VARO_PORTAL_PORT "9095"
#endif

namespace varo {

namespace {
std::mutex g_reporterMutex;
std::function<void(const QString &)> g_reporter;
std::atomic<int> g_retryWaitMs{500};
}  // namespace

Connection::Connection() = default;
Connection::~Connection() { Close(); }

// The address is a build setting; the environment may override it so that a test or a second
// demo server on the same machine can be reached without rebuilding.
QString Connection::portalHost()
{
    const QString env = qEnvironmentVariable("VARO_SERVER_HOST");
    return env.isEmpty() ? QStringLiteral(VARO_PORTAL_HOST) : env;
}
QString Connection::portalPort()
{
    const QString env = qEnvironmentVariable("VARO_SERVER_PORT");
    return env.isEmpty() ? QStringLiteral(VARO_PORTAL_PORT) : env;
}

void Connection::Open()
{
    if (Connected())
        return;
    // This drops a socket that exists but is no longer open before a new one is made.
    Close();
    auto s = std::make_unique<WireSocket>();
    bool ok = false;
    const quint16 port = quint16(Port.toUInt(&ok));
    // A port that is not a number, or is 0, fails before any connect is tried.
    if (!ok || port == 0)
        throw ConnectionError("Geçersiz port: " + Port.toStdString());
    QString error;
    if (!s->connectTo(HostName, port, connectTimeoutMs, &error))
        throw ConnectionError(error.toStdString());
    // The socket is kept only after connectTo succeeded, so a failed connect leaves the connection
    // closed.
    m_socket = std::move(s);
    // The counter is shared by every Connection, so no two opens anywhere in the process get the
    // same generation. Handles claimed under an older generation can then be recognised as void.
    static std::atomic<quint64> generations{0};
    m_generation = ++generations;
    // The server numbers prepares from 0 on each new connection, so the local counter restarts
    // with it.
    m_nextHandle = 0;
    m_handshakeSent = false;
    m_tableFrames = false;
}

bool Connection::appendHandshake(QByteArray &out)
{
    if (m_handshakeSent)
        return false;
    // Written directly: a fresh connection per call makes this part of every call.
    const qsizetype start = beginFrame(out);
    out.append("{\"version\":");
    out.append(QByteArray::number(kProtocolVersion));
    out.append(",\"context\":");
    appendJsonString(out, DatasnapContext);
    out.append(",\"tableFrames\":true");
    // The login object is sent when any of the three fields is non-empty. When all three are empty
    // the handshake carries only version, context and tableFrames.
    if (!loginComputer.isEmpty() || !loginUser.isEmpty() || !loginPassword.isEmpty()) {
        out.append(",\"login\":{\"computer\":");
        appendJsonString(out, loginComputer);
        out.append(",\"user\":");
        appendJsonString(out, loginUser);
        out.append(",\"password\":");
        appendJsonString(out, loginPassword);
        out.append('}');
    }
    out.append('}');
    finishFrame(out, start);
    m_handshakeSent = true;
    return true;
}

void Connection::readHandshakeAnswer()
{
    QString error;
    // The handshake answer may be at most 4096 bytes. A missing socket, a timeout or an unreadable
    // frame closes the connection and throws.
    auto reply = m_socket ? readFrame(*m_socket, timeoutMs, 4096, &error) : std::nullopt;
    if (!reply) {
        Close();
        throw ConnectionError(error.isEmpty() ? std::string("Bağlantı açık değil") : error.toStdString());
    }
    if (reply->contains(QStringLiteral("error"))) {
        Close();
        throw ConnectionError(reply->value(QStringLiteral("error")).toString().toStdString());
    }
    // Table frames are used only when the server confirms them. A server that leaves the member
    // out turns them off.
    m_tableFrames = reply->value(QStringLiteral("tableFrames")).toBool();
}

void Connection::Close()
{
    m_socket.reset();
}

bool Connection::Connected() const
{
    return m_socket && m_socket->isOpen();
}

// Only the settings are copied. The copy has no socket, starts at generation 0 and must send its
// own handshake.
std::unique_ptr<Connection> Connection::CloneConnection() const
{
    auto c = std::make_unique<Connection>();
    c->ConnectionName = ConnectionName;
    c->DriverName = DriverName;
    c->LoginPrompt = LoginPrompt;
    c->CommunicationProtocol = CommunicationProtocol;
    c->HostName = HostName;
    c->Port = Port;
    c->DatasnapContext = DatasnapContext;
    c->Filters = Filters;
    c->DSProxyPort = DSProxyPort;
    c->timeoutMs = timeoutMs;
    c->connectTimeoutMs = connectTimeoutMs;
    c->maxFrame = maxFrame;
    c->loginComputer = loginComputer;
    c->loginUser = loginUser;
    c->loginPassword = loginPassword;
    return c;
}

bool BaglantiKur(Connection &conn, int reportFlag)
{
    conn.Close();
    // Each failure, the eleventh included, is followed by the wait. At the default 500 ms, a
    // server that never answers takes at least 5.5 s of waiting before false is returned.
    for (int attempt = 0; attempt < 11; ++attempt) {
        try {
            conn.Open();
            return true;
        } catch (const std::exception &) {
            conn.Close();
            QThread::msleep(ulong(g_retryWaitMs.load()));
        }
    }
    if (reportFlag == 1) {
        std::function<void(const QString &)> r;
        {
            std::lock_guard lock(g_reporterMutex);
            // The reporter is copied under the lock and called outside it. A reporter that shows a
            // message box or installs another reporter then does not hold the mutex.
            r = g_reporter;
        }
        if (r)
            r(kBaglantiKurulamiyor);
        else
            qWarning("%s", qPrintable(kBaglantiKurulamiyor));
    }
    // After eleven failures the connection is closed, so this returns false.
    return conn.Connected();
}

void setConnectionErrorReporter(std::function<void(const QString &)> reporter)
{
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

void setRetryWaitForTesting(int ms) { g_retryWaitMs = ms; }

}  // namespace varo
