// The method server under peers that do not behave: silent ones, ones that
// send a byte at a time, ones that pipeline requests and never read, and more
// of them than it takes. Normal callers must be answered meanwhile and the
// server's memory must not follow the misbehaviour.
#include "protocol/frame.h"
#include "protocol/methodserver.h"
#include "server/servermethods1client.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace varo;

namespace {

constexpr qsizetype kBigAnswer = 512 * 1024;

QByteArray frame(const QByteArray &body)
{
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), head.data());
    return head + body;
}

QByteArray handshake()
{
    return frame(R"({"version":1,"context":"datasnap/"})");
}

// A plain socket, for peers the method client would never be.
class RawPeer {
public:
    explicit RawPeer(quint16 port, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~RawPeer() { ::close(m_fd); }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // The next frame's body, or nothing when the peer hung up or stayed
    // silent for timeoutMs.
    std::optional<QByteArray> readFrame(int timeoutMs)
    {
        QByteArray head = readExactly(4, timeoutMs);
        if (head.size() != 4)
            return std::nullopt;
        const qsizetype len = qFromBigEndian<quint32>(head.constData());
        QByteArray body = readExactly(len, timeoutMs);
        if (body.size() != len)
            return std::nullopt;
        return body;
    }
    // True when the server closed the connection within timeoutMs.
    bool closedWithin(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        char c;
        return ::poll(&p, 1, timeoutMs) == 1 && ::recv(m_fd, &c, 1, MSG_DONTWAIT) <= 0;
    }

private:
    QByteArray readExactly(qsizetype n, int timeoutMs)
    {
        QByteArray b(n, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) != 1)
                break;
            const ssize_t r = ::recv(m_fd, b.data() + got, size_t(n - got), 0);
            if (r <= 0)
                break;
            got += r;
        }
        b.resize(got);
        return b;
    }

    int m_fd = -1;
    bool m_connected = false;
};

}  // namespace

class tst_WireLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleAndSlowPeersLeaveCallsAnswered();
    void peersOverTheirTimeAreDropped_data();
    void peersOverTheirTimeAreDropped();
    void unreadAnswersStopTheReading();
    void connectionsAboveTheCapAreRefused();

private:
    std::unique_ptr<Connection> open();
    std::unique_ptr<MethodServer> makeServer();
    quint16 port() const { return m_server->serverPort(); }

    QThreadPool m_pool;
    QThread m_thread;
    MethodServer *m_server = nullptr;
    std::atomic<int> m_calls = 0;
};

std::unique_ptr<MethodServer> tst_WireLoad::makeServer()
{
    auto server = std::make_unique<MethodServer>([this](const QString &m, const QJsonArray &p) {
        if (m != u"EchoString")
            throw std::runtime_error("not in this test");
        ++m_calls;
        const QString v = p.at(0).toString();
        // "*" asks for a large answer from a small request.
        return QJsonObject{{QStringLiteral("result"), v == u"*" ? QString(kBigAnswer, u'x') : v}};
    }, &m_pool);
    server->setIdleTimeout(1500);
    server->setRequestDeadline(2500);
    return server;
}

void tst_WireLoad::initTestCase()
{
    // Few workers: under the old one-worker-per-connection scheme a handful
    // of silent peers would have been enough to starve everyone.
    m_pool.setMaxThreadCount(4);
    m_thread.start();
    m_server = makeServer().release();
    m_server->moveToThread(&m_thread);
    bool ok = false;
    QMetaObject::invokeMethod(m_server, [&] { ok = m_server->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    QVERIFY(ok);
}

void tst_WireLoad::cleanupTestCase()
{
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_pool.waitForDone();
}

std::unique_ptr<Connection> tst_WireLoad::open()
{
    auto c = std::make_unique<Connection>();
    c->HostName = QStringLiteral("127.0.0.1");
    c->Port = QString::number(port());
    c->Open();
    return c;
}

void tst_WireLoad::idleAndSlowPeersLeaveCallsAnswered()
{
    std::vector<std::unique_ptr<RawPeer>> idle, slow;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawPeer>(port()));
        QVERIFY(idle.back()->connected());
    }
    // Slow peers dribble a valid handshake, and some a call behind it.
    const QByteArray dribble = handshake() + frame(R"({"prepare":"TServerMethods1.EchoString"})");
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawPeer>(port()));
        QVERIFY(slow.back()->connected());
    }
    std::atomic<bool> stop{false};
    std::thread dribbler([&] {
        for (int k = 0; k < dribble.size() && !stop; ++k) {
            for (auto &p : slow)
                p->send(dribble.mid(k, 1));
            QThread::msleep(50);
        }
    });
    QElapsedTimer t;
    qint64 slowest = 0;
    for (int i = 0; i < 20; ++i) {
        t.start();
        auto c = open();
        TServerMethods1Client client(*c);
        QCOMPARE(client.EchoString(QStringLiteral("çağrı %1").arg(i)), QStringLiteral("çağrı %1").arg(i));
        slowest = std::max(slowest, t.elapsed());
    }
    stop = true;
    dribbler.join();
    QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("slowest call %1 ms").arg(slowest)));
    QCOMPARE(m_server->openConnections() >= 216, true);  // nobody was dropped for the others' sake
}

void tst_WireLoad::peersOverTheirTimeAreDropped_data()
{
    QTest::addColumn<QByteArray>("start");  // sent at once
    QTest::addColumn<bool>("keepsSending");  // a byte of a long request every 200 ms
    QTest::addColumn<QString>("error");
    QTest::newRow("silent") << QByteArray() << false << QStringLiteral("Sunucu zamanında cevap vermedi");
    QTest::newRow("silent after the handshake") << handshake() << false << QStringLiteral("Sunucu zamanında cevap vermedi");
    QTest::newRow("stalled in a request") << handshake() + QByteArray::fromHex("00000100") + "{\"pre" << false
                                          << QStringLiteral("Sunucu zamanında cevap vermedi");
    QTest::newRow("request never whole") << handshake() + QByteArray::fromHex("00000100") << true
                                         << QStringLiteral("İstek zamanında tamamlanmadı");
}

void tst_WireLoad::peersOverTheirTimeAreDropped()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, keepsSending);
    QFETCH(QString, error);
    RawPeer p(port());
    QVERIFY(p.connected());
    QVERIFY(start.isEmpty() || p.send(start));
    if (start.startsWith(handshake()))
        QVERIFY(p.readFrame(1000));
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (keepsSending && !stop && p.send(" "))
            QThread::msleep(200);
    });
    QElapsedTimer t;
    t.start();
    const std::optional<QByteArray> answer = p.readFrame(5000);
    stop = true;
    sender.join();
    QVERIFY(answer);
    QCOMPARE(QJsonDocument::fromJson(*answer).object().value(QStringLiteral("error")).toString(), error);
    QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(p.closedWithin(3000));
}

void tst_WireLoad::unreadAnswersStopTheReading()
{
    // Requests for large answers, pipelined and never read: the server takes
    // up only as many as the socket buffers hold, and no answer is lost once
    // the peer reads.
    constexpr int kRequests = 120;
    RawPeer p(port(), 64 * 1024);
    QVERIFY(p.connected());
    QByteArray requests = handshake() + frame(R"({"prepare":"TServerMethods1.EchoString"})");
    for (int i = 0; i < kRequests; ++i)
        requests += frame(R"({"execute":0,"values":["*"]})");
    m_calls = 0;
    QVERIFY(p.send(requests));
    QThread::msleep(1000);  // shorter than the idle timeout: a stalled reader is dropped after it
    const int taken = m_calls;
    QVERIFY2(taken >= 1 && taken <= 24, qPrintable(QStringLiteral("%1 answers built ahead").arg(taken)));
    QVERIFY(p.readFrame(1000));  // welcome
    QVERIFY(p.readFrame(1000));  // handle
    for (int i = 0; i < kRequests; ++i) {
        const std::optional<QByteArray> body = p.readFrame(5000);
        QVERIFY2(body, qPrintable(QStringLiteral("answer %1 missing").arg(i)));
        QVERIFY2(body->size() > kBigAnswer, qPrintable(QStringLiteral("answer %1: ").arg(i) + QString::fromUtf8(body->left(200))));
    }
    QCOMPARE(int(m_calls), kRequests);
}

void tst_WireLoad::connectionsAboveTheCapAreRefused()
{
    QThread thread;
    thread.start();
    std::unique_ptr<MethodServer> server = makeServer();
    server->setMaxConnections(3);
    server->moveToThread(&thread);
    bool ok = false;
    QMetaObject::invokeMethod(server.get(), [&] { ok = server->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    QVERIFY(ok);
    auto call = [&] {
        Connection c;
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = QString::number(server->serverPort());
        c.Open();
        TServerMethods1Client client(c);
        return client.EchoString(QStringLiteral("a"));
    };
    {
        std::vector<std::unique_ptr<RawPeer>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(std::make_unique<RawPeer>(server->serverPort()));
        QTRY_COMPARE(server->openConnections(), 3);
        try {
            call();
            QFAIL("the call should have been refused");
        } catch (const ConnectionError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Sunucu meşgul: açık bağlantı sınırına (3) ulaşıldı")), e.what());
        }
    }
    // Room again once the others went.
    QTRY_COMPARE(server->openConnections(), 0);
    QCOMPARE(call(), QStringLiteral("a"));
    QMetaObject::invokeMethod(server.get(), [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

QTEST_GUILESS_MAIN(tst_WireLoad)
#include "tst_wireload.moc"
