// Small calls under concurrency: SepetVer of a 20-line basket through the
// method client (a new connection per call, as the client works) with 16 and
// 64 callers, beside a bare TCP connect + echo + close loop with the same
// number of callers against a minimal echo server. VARO_BENCH_POSTGRES=<url>
// adds a server on that PostgreSQL database (its basket of account 1 is
// replaced).
//
// Then the server under peers that do not behave, against the SQLite server:
// the latency of 200 small calls on an idle server and again with 1,000 idle
// connections and 16 senders of one byte a second held open; and the
// server's resident memory while 8 connections pipeline searches whose
// answers they never read; and its peak memory while it echoes one call of
// about 200 MB, against the call's size.
//
// The calls log in as the dealer, as the client does; a second SQLite server
// started with --compat takes the same calls without credentials, in turns
// with the strict one, for what checking the caller costs.
// VARO_BENCH_IO_THREADS and VARO_BENCH_WORKERS start the servers with other
// numbers of I/O threads and workers.
#include "orderserver/database.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "server/connection.h"
#include "server/servermethods1client.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varo::orderserver;

namespace {

constexpr int kCallsEach = 25;

QString g_port[3];  // SQLite, PostgreSQL, SQLite --compat
qint64 g_pid = 0;   // of the SQLite server

template <class F>
void concurrent(benchmark::State &state, int callers, F &&call)
{
    for (auto _ : state) {
        std::vector<std::thread> threads;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < callers; ++i)
            threads.emplace_back([&] {
                for (int k = 0; k < kCallsEach; ++k)
                    call();
            });
        for (auto &th : threads)
            th.join();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(callers * kCallsEach) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The strict servers answer only for the accounts a login allows.
void logIn(varo::Connection &c)
{
    c.loginComputer = QStringLiteral("BENCH-PC");
    c.loginUser = QStringLiteral("BAYI");
    c.loginPassword = QStringLiteral("BAYI123");
}

void BM_SepetVer(benchmark::State &state, int k, int callers)
{
    concurrent(state, callers, [k] {
        varo::Connection c;
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = g_port[k];
        if (k != 2)
            logIn(c);
        c.Open();
        TServerMethods1Client client(c);
        benchmark::DoNotOptimize(client.SepetVer(1)->recordCount());
    });
}

std::atomic<bool> g_stopEcho{false};
int g_echoPort = 0;

void echoServer(int fd)
{
    while (!g_stopEcho) {
        const int c = ::accept(fd, nullptr, nullptr);
        if (c < 0)
            continue;
        std::thread([c] {
            char b;
            if (::read(c, &b, 1) == 1)
                [[maybe_unused]] auto n = ::write(c, &b, 1);
            ::close(c);
        }).detach();
    }
}

void BM_BareEcho(benchmark::State &state, int callers)
{
    concurrent(state, callers, [] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(g_echoPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
            char b = 'x';
            [[maybe_unused]] auto n = ::write(s, &b, 1);
            n = ::read(s, &b, 1);
        }
        ::close(s);
    });
}

int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

QByteArray frame(const QByteArray &body)
{
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), head.data());
    return head + body;
}

// The server's resident memory in MiB.
double serverRssMb()
{
    QFile f(QStringLiteral("/proc/%1/status").arg(g_pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A line of /proc/<server>/status, in MiB.
double serverStatusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(g_pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

bool sendAll(int s, const char *p, qsizetype n)
{
    while (n > 0) {
        const ssize_t k = ::send(s, p, size_t(n), MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= k;
    }
    return true;
}

// Reads one frame and forgets it; its body's length, -1 when the connection ends first.
qint64 skipFrame(int s)
{
    auto readExactly = [s](char *dst, qint64 n) {
        while (n > 0) {
            const ssize_t k = ::recv(s, dst, size_t(std::min<qint64>(n, 1 << 20)), 0);
            if (k <= 0)
                return false;
            dst += k;
            n -= k;
        }
        return true;
    };
    char head[4];
    if (!readExactly(head, 4))
        return -1;
    const qint64 len = qFromBigEndian<quint32>(head);
    std::vector<char> sink(size_t(std::min<qint64>(len, 1 << 20)) + 1);
    for (qint64 left = len; left > 0;) {
        const qint64 k = std::min<qint64>(left, qint64(sink.size()));
        if (!readExactly(sink.data(), k))
            return -1;
        left -= k;
    }
    return len;
}

// One EchoString call of about 200 MB of text, its answer read back: how much
// the server's peak resident memory rises above what it held before,
// against the size of the call's frame.
void BM_BigFrameEcho(benchmark::State &state, bool turkish)
{
    const qsizetype textBytes = 200 * 1000 * 1000;
    QByteArray body = R"({"execute":0,"values":[")";
    body.reserve(body.size() + textBytes + 8);
    // Plain text with a Turkish letter now and then, as a long description
    // would be, or ASCII alone.
    const QByteArray line = turkish ? QByteArray("Fren balatası ön takım ŞIK 0123456789 ") : QByteArray("Fren balatasi on takim SIK 0123456789 ");
    while (body.size() < textBytes)
        body.append(line);
    body.append("\"]}");
    const QByteArray greet = frame(R"({"version":1,"context":"datasnap/","login":{"computer":"BENCH-PC","user":"BAYI","password":"BAYI123"}})")
                           + frame(R"({"prepare":"TServerMethods1.EchoString"})");
    double growth = 0, before = 0;
    qint64 answer = 0;
    for (auto _ : state) {
        const int s = connectTo(g_port[0].toInt());
        if (s < 0 || !sendAll(s, greet.constData(), greet.size()) || skipFrame(s) < 0 || skipFrame(s) < 0) {
            state.SkipWithError("no connection");
            break;
        }
        // The peak from here on: the kernel starts counting it afresh.
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(g_pid));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        before = serverStatusMb("VmRSS:");
        QElapsedTimer t;
        t.start();
        char head[4];
        qToBigEndian<quint32>(quint32(body.size()), head);
        sendAll(s, head, 4);
        sendAll(s, body.constData(), body.size());
        answer = skipFrame(s);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        growth = std::max(growth, serverStatusMb("VmHWM:") - before);
        ::close(s);
    }
    const double frameMb = double(body.size() + 4) / (1024.0 * 1024.0);
    state.counters["frame_mb"] = frameMb;
    state.counters["answer_mb"] = double(answer) / (1024.0 * 1024.0);
    state.counters["rss_before_mb"] = before;
    state.counters["peak_growth_mb"] = growth;
    state.counters["growth_vs_frame"] = growth / frameMb;
}

double g_idleP99 = 0;

// 200 small calls one after another, a new connection each; their p50 and
// p99 in milliseconds, and how many were answered.
void smallCalls(benchmark::State &state, double *p99Out)
{
    std::vector<double> ms;
    int answered = 0;
    for (auto _ : state) {
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            try {
                varo::Connection c;
                c.HostName = QStringLiteral("127.0.0.1");
                c.Port = g_port[0];
                logIn(c);
                c.Open();
                TServerMethods1Client client(c);
                if (client.SepetVer(1)->recordCount() == 20)
                    ++answered;
            } catch (const std::exception &) {
            }
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(all.nsecsElapsed() / 1e9);
    }
    std::sort(ms.begin(), ms.end());
    const double p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["answered"] = answered;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = p99;
    if (p99Out)
        *p99Out = p99;
}

void BM_SmallCallsIdleServer(benchmark::State &state)
{
    smallCalls(state, &g_idleP99);
}

void BM_SmallCallsCrowded(benchmark::State &state)
{
    std::vector<int> idle, slow;
    for (int i = 0; i < 1000; ++i)
        if (const int s = connectTo(g_port[0].toInt()); s >= 0)
            idle.push_back(s);
    for (int i = 0; i < 16; ++i)
        if (const int s = connectTo(g_port[0].toInt()); s >= 0)
            slow.push_back(s);
    // A valid handshake and prepare, a byte a second.
    const QByteArray dribble = frame(R"({"version":1,"context":"datasnap/"})") + frame(R"({"prepare":"TServerMethods1.SepetVer"})");
    std::atomic<bool> stop{false};
    std::thread dribbler([&] {
        for (int k = 0; k < dribble.size() && !stop; ++k) {
            for (int s : slow)
                [[maybe_unused]] auto n = ::send(s, dribble.constData() + k, 1, MSG_NOSIGNAL);
            for (int w = 0; w < 10 && !stop; ++w)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // all accepted
    double p99 = 0;
    smallCalls(state, &p99);
    stop = true;
    dribbler.join();
    state.counters["idle_conns"] = double(idle.size());
    state.counters["slow_conns"] = double(slow.size());
    state.counters["p99_vs_idle"] = g_idleP99 > 0 ? p99 / g_idleP99 : 0;
    for (int s : idle)
        ::close(s);
    for (int s : slow)
        ::close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void BM_UnreadPipelines(benchmark::State &state)
{
    // 64 KiB of search requests on each of 8 connections, answers never read.
    QByteArray requests = frame(R"({"version":1,"context":"datasnap/","login":{"computer":"BENCH-PC","user":"BAYI","password":"BAYI123"}})")
                        + frame(R"({"prepare":"TServerMethods1.StokAra"})");
    const QByteArray search = frame(R"({"execute":0,"values":["FREN","1",0]})");
    while (requests.size() + search.size() <= 64 * 1024)
        requests += search;
    double growth = 0, before = 0;
    for (auto _ : state) {
        before = serverRssMb();
        double peak = before;
        std::vector<int> conns;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 8; ++i) {
            const int s = connectTo(g_port[0].toInt());
            if (s < 0)
                continue;
            [[maybe_unused]] auto n = ::send(s, requests.constData(), size_t(requests.size()), MSG_NOSIGNAL);
            conns.push_back(s);
        }
        for (int k = 0; k < 50; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            peak = std::max(peak, serverRssMb());
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        growth = std::max(growth, peak - before);
        for (int s : conns)
            ::close(s);
    }
    state.counters["requests_per_conn"] = double((requests.size() - 2 * 4) / search.size());
    state.counters["rss_before_mb"] = before;
    state.counters["rss_growth_mb"] = growth;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A thousand idle connections and their server need more descriptors
    // than the usual soft limit.
    if (rlimit r{}; ::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calls.db"));
    auto fill = [](const DbConfig &cfg) {
        Database db(cfg);
        db.migrate();
        if (db.isEmpty())
            seedDatabase(db, SeedOptions{2000, 10, 20});
        Repository repo(db);
        Session s;
        s.CARINO = 1;
        s.Sirano = 1;
        repo.basket.basketClear(s);
        for (int i = 1; i <= 20; ++i)
            repo.basket.basketAdd(s, {1, i, 1, QStringLiteral("B%1").arg(i), {}, 1, 18, 10, 0});
        repo.identity.registerComputer(QStringLiteral("BENCH-PC"), QStringLiteral("BAYI"));
    };
    const QString pg = qEnvironmentVariable("VARO_BENCH_POSTGRES");
    fill(DbConfig{file, {}});
    if (!pg.isEmpty())
        fill(DbConfig{{}, pg});
    QProcess servers[3];
    for (int k = 0; k < 3; ++k) {
        if (k == 1 && pg.isEmpty())
            continue;
        QProcess &server = servers[k];
        QStringList args{"serve", "--port", "0", "--http-port", "0"};
        args << (k != 1 ? QStringList{"--db", file} : QStringList{"--postgres", pg});
        if (k == 2)
            args << QStringLiteral("--compat");
        if (qEnvironmentVariableIsSet("VARO_BENCH_WORKERS"))  // to try other pool sizes
            args << QStringLiteral("--workers") << qEnvironmentVariable("VARO_BENCH_WORKERS");
        if (qEnvironmentVariableIsSet("VARO_BENCH_IO_THREADS"))  // and other numbers of I/O threads
            args << QStringLiteral("--io-threads") << qEnvironmentVariable("VARO_BENCH_IO_THREADS");
        // Another build of the server, to compare two side by side.
        const QString bin = qEnvironmentVariable("VARO_BENCH_SERVER_BIN", QStringLiteral(VARO_ORDERSERVER_BIN));
        server.start(bin, args);
        server.waitForStarted();
        QByteArray text;
        const QRegularExpression re(QStringLiteral("methods on port (\\d+)"));
        for (int i = 0; i < 300 && !re.match(QString::fromUtf8(text)).hasMatch(); ++i) {
            server.waitForReadyRead(200);
            text += server.readAllStandardOutput();
        }
        g_port[k] = re.match(QString::fromUtf8(text)).captured(1);
        if (k == 0)
            g_pid = server.processId();
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(fd, 256);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    g_echoPort = ntohs(a.sin_port);
    std::thread echo(echoServer, fd);

    for (const int callers : {16, 64}) {
        const int iterations = callers == 16 ? 20 : 5;
        const std::string n = std::to_string(callers);
        benchmark::RegisterBenchmark(("SepetVer20/" + n + "-callers/client/sqlite").c_str(), BM_SepetVer, 0, callers)
            ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
        if (!pg.isEmpty())
            benchmark::RegisterBenchmark(("SepetVer20/" + n + "-callers/client/postgres").c_str(), BM_SepetVer, 1, callers)
                ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BareTcpEcho/" + n + "-callers").c_str(), BM_BareEcho, callers)
            ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
    }
    // Strict and open in turns, so that the machine's drift sways both alike.
    for (int round = 0; round < 3; ++round) {
        benchmark::RegisterBenchmark("SepetVer20/16-callers/client/sqlite-strict", BM_SepetVer, 0, 16)
            ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("SepetVer20/16-callers/client/sqlite-compat", BM_SepetVer, 2, 16)
            ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("SmallCalls200/idle-server", BM_SmallCallsIdleServer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SmallCalls200/1000-idle+16-slow", BM_SmallCallsCrowded)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("UnreadPipelines/8x64KiB-searches", BM_UnreadPipelines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BigFrame/echo-200MB/turkish-text", BM_BigFrameEcho, true)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BigFrame/echo-200MB/ascii-text", BM_BigFrameEcho, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_stopEcho = true;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    echo.join();
    for (QProcess &server : servers) {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(15000);
        }
    }
    return 0;
}
