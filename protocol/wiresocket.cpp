/*
 * Wraps a non-blocking POSIX TCP descriptor so that callers can use it as a blocking stream with a
 * deadline on every call. connectTo() resolves the host and tries each address in turn; adopt()
 * takes a ready descriptor instead. writeAll() and readExactly() loop over send/recv and fall back
 * to wait(), a poll() bounded by the deadline, whenever the kernel reports EAGAIN. Incoming bytes
 * are read ahead into m_buf and handed out from m_pos, except when the rest of a large read goes
 * straight into the caller's memory. Any failure that shows the connection is gone sets
 * m_peerClosed, which isOpen() reports.
 */
#include "wiresocket.h"

#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varo {

namespace {

// Turns an errno value into the system's message text.
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Most replies are a few kilobytes: one read takes them whole.
constexpr qsizetype kReadAhead = 64 * 1024;
// A large reply is read straight into its frame past this much.
constexpr qint64 kDirect = 16 * 1024;

}  // namespace

WireSocket::~WireSocket()
{
    // The descriptor is owned by this object and closed with it.
    close();
}

void WireSocket::close()
{
    // close() can be called any number of times: it leaves m_fd at -1.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // Reset so that a later connect or adopt starts out open.
    m_peerClosed = false;
    // Emptied but kept: a socket that connects again reads ahead into the
    // same buffer.
    m_buf.resize(0);
    // Together with the emptied buffer, this leaves nothing read ahead from the old connection for
    // a new one.
    m_pos = 0;
}

void WireSocket::adopt(int fd)
{
    // Any earlier connection is closed first. After this, `fd` belongs to the socket and close()
    // will close it.
    close();
    // Waiting is the deadline's business (poll), never the read's.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
}

bool WireSocket::connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    close();
    // One deadline covers every address tried, not each one separately.
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // An address needs no lookup; a name goes through the system's resolver.
    if (!QHostAddress(host).isNull())
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    // A resolver failure, or an empty result, ends the call with the resolver's own reason in the
    // message.
    if (const int rc = ::getaddrinfo(name.constData(), service.constData(), &hints, &found); rc != 0 || !found) {
        *error = QStringLiteral("Sunucu bulunamadı: %1 (%2)").arg(host, QString::fromLocal8Bit(::gai_strerror(rc)));
        return false;
    }
    // Each failed attempt overwrites this, so the reason reported is that of the last address
    // tried.
    int lastError = ECONNREFUSED;
    for (addrinfo *a = found; a; a = a->ai_next) {
        // Non-blocking from the start, so connect() returns EINPROGRESS instead of blocking past
        // the deadline.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            // wait() polls m_fd, so the candidate descriptor is lent to it for the wait and taken
            // back afterwards. This keeps the socket closed unless the attempt succeeds.
            m_fd = fd;
            QString waitError;
            ok = wait(POLLOUT, deadline, &waitError);
            m_fd = -1;
            // A timeout or poll failure is recorded as ETIMEDOUT, and wait's own message is not
            // used.
            int soError = ok ? 0 : ETIMEDOUT;
            socklen_t len = sizeof soError;
            // Writability only means the attempt finished. SO_ERROR says whether it succeeded: 0
            // on success, otherwise the errno of the failure.
            if (ok && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                soError = errno;
            ok = soError == 0;
            if (!ok)
                lastError = soError;
        } else if (!ok) {
            lastError = errno;
        }
        if (!ok) {
            ::close(fd);
            // Once the deadline has passed, the remaining addresses are not tried.
            if (deadline.hasExpired())
                break;
            continue;
        }
        // Requests are small and each waits for its answer: never hold one
        // back. Room for a large table at once: a fresh connection's window
        // would make the server send it in small turns.
        const int on = 1, room = 1 << 20;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        m_fd = fd;
        break;
    }
    ::freeaddrinfo(found);
    // No address connected.
    if (m_fd < 0) {
        *error = systemError(lastError);
        return false;
    }
    return true;
}

// Blocks until `events` is ready on m_fd or the deadline passes. It returns true as soon as poll
// reports anything, including an error or hang-up, which the following send or recv then reports.
bool WireSocket::wait(short events, QDeadlineTimer deadline, QString *error)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();  // -1: forever
        pollfd p{m_fd, events, 0};
        // A deadline that never expires polls with -1. A finite wait is capped at 2^30 ms so that
        // it fits poll's int argument.
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        if (rc > 0)
            return true;
        if (rc == 0) {
            *error = QStringLiteral("Sunucu zamanında cevap vermedi");
            return false;
        }
        // An interrupted poll loops again with the time still left.
        if (errno != EINTR) {
            *error = systemError(errno);
            return false;
        }
    }
}

// Sends all `n` bytes or fails. A partial send continues from where it stopped.
bool WireSocket::writeAll(const char *data, qint64 n, QDeadlineTimer deadline, QString *error)
{
    if (m_fd < 0) {
        *error = QStringLiteral("Bağlantı açık değil");
        return false;
    }
    qint64 done = 0;
    while (done < n) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of raising SIGPIPE.
        const ssize_t w = ::send(m_fd, data + done, size_t(n - done), MSG_NOSIGNAL);
        if (w > 0) {
            done += w;
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait(POLLOUT, deadline, error))
                return false;
        } else {
            *error = w < 0 && errno != EPIPE && errno != ECONNRESET ? systemError(errno) : QStringLiteral("Bağlantı kapandı");
            m_peerClosed = true;
            return false;
        }
    }
    return true;
}

// Fills `dst` with exactly `n` bytes, first from what is already buffered and then from the
// socket. For example, with n = 100 and an empty buffer, up to 64 KiB are read into m_buf. If 3000
// arrive, 100 are copied out and 2900 wait at m_pos for the next call.
bool WireSocket::readExactly(char *dst, qint64 n, QDeadlineTimer deadline, QString *error)
{
    if (m_fd < 0) {
        *error = QStringLiteral("Bağlantı açık değil");
        return false;
    }
    qint64 got = 0;
    for (;;) {
        const qint64 buffered = m_buf.size() - m_pos;
        if (buffered > 0) {
            const qint64 take = std::min(buffered, n - got);
            std::memcpy(dst + got, m_buf.constData() + m_pos, size_t(take));
            m_pos += take;
            got += take;
        }
        if (got == n)
            return true;
        // Read ahead into the buffer, or the rest of a large frame in place.
        const bool direct = n - got >= kDirect;
        char *into = dst + got;
        qint64 room = n - got;
        if (!direct) {
            // The buffer has been fully drained by this point, since otherwise got would equal n.
            // It can therefore be refilled from position 0.
            m_buf.resize(kReadAhead);
            m_pos = 0;
            into = m_buf.data();
            room = kReadAhead;
        }
        const ssize_t r = ::recv(m_fd, into, size_t(room), 0);
        if (!direct)
            m_buf.resize(std::max<qsizetype>(r, 0));
        if (r > 0) {
            if (direct)
                got += r;
            continue;
        }
        // recv returning 0 means the peer shut the connection down in an orderly way.
        if (r == 0) {
            m_peerClosed = true;
            *error = QStringLiteral("Bağlantı kapandı");
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait(POLLIN, deadline, error))
                return false;
            continue;
        }
        *error = errno == ECONNRESET ? QStringLiteral("Bağlantı kapandı") : systemError(errno);
        m_peerClosed = true;
        return false;
    }
}

// Counts bytes still in the read-ahead buffer plus what the kernel holds (FIONREAD). A failed
// ioctl counts as 0 pending.
qint64 WireSocket::bytesAvailable() const
{
    int pending = 0;
    if (m_fd >= 0)
        ::ioctl(m_fd, FIONREAD, &pending);
    return (m_buf.size() - m_pos) + pending;
}

}  // namespace varo
