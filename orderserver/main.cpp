// varo-orderserver: the order server the ordering client talks to.
#include "orderserver/database.h"
#include "orderserver/httpserver.h"
#include "orderserver/mailsender.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "protocol/methodserver.h"

#include <QDir>
#include <QHostAddress>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <csignal>
#ifdef VARO_MIMALLOC
#include <mimalloc.h>
#endif
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace varo::orderserver;

namespace {

// Printed to stdout for help, and to stderr when the command is unknown.
const char *const kUsage = R"(usage: varo-orderserver COMMAND [OPTIONS]

Commands:
  serve     [--db FILE | --postgres URL] [--port 9095] [--http-port 8080]
            [--download-dir DIR] [--workers N] [--compat]
            [--idle-timeout SECONDS] [--request-deadline SECONDS]
            [--max-connections N] [--io-threads N]
            [--http-max-connections 512] [--http-idle-timeout 30]
            [--http-header-deadline 10] [--rest-from-anywhere]
            [--smtp-host HOST [--smtp-port 25] --smtp-from ADDRESS [--smtp-to ADDRESS]
             [--smtp-user NAME] [--smtp-password-file FILE]
             [--smtp-security auto|starttls|tls|none] [--smtp-ca-file FILE]]
            Serves the methods and the web side; creates, migrates and seeds
            an empty database first. With an SMTP relay (also VARO_SMTP_HOST,
            VARO_SMTP_PORT, VARO_SMTP_FROM, VARO_SMTP_TO) the requests in the
            outbox are mailed to --smtp-to (default: the sender address);
            without one they stay in the outbox. The relay is spoken to
            with STARTTLS when it offers it (required once a password is
            set); the password comes from VARO_SMTP_PASSWORD or the first
            line of --smtp-password-file.
            A method connection silent for --idle-timeout (30 s) or whose
            request is not whole within --request-deadline (60 s) is dropped;
            beyond --max-connections (as the descriptor limit allows) a
            newcomer is answered an error. The web side's method mirror
            wants a user's name and password (HTTP Basic), runs methods that
            change data only for POST and answers only this machine unless
            --rest-from-anywhere is given; the pages stay public.
            Calls act only for the accounts of the user whose computer,
            name and password the connection's handshake proved;
            --compat lets any caller act for any account (older clients).
  seed      [--db FILE | --postgres URL] [--items N] [--replace | --if-empty]
            Fills the database with the demo data (20000 items by default).
            An existing database is refused unless --replace is given;
            --if-empty quietly leaves a filled one alone.
  register  --computer-id ID --user NAME [--if-unregistered]
            Binds a computer to a user; --if-unregistered leaves a computer
            that is already bound to someone alone.
  user      list | add NAME PASSWORD TYPE ACCOUNT | enable NAME | disable NAME
  call      METHOD [JSON-ARRAY]   Runs one server method locally and prints its answer.

Without --db or --postgres the database is the file varo.db in the data folder
(XDG_DATA_HOME/varo-orderserver).

Demo logins (computer registered with "register"): BAYI/BAYI123 (dealer),
TEMSILCI/TEMSILCI123 (representative), YONETICI/YONETICI123 (type 2),
BAYI3/BAYI3123 (type 3), BAYI4/BAYI4123 (type 4), RAZBAYI/RAZBAYI123
(customer priced from cost).
)";

// Self-pipe for signals: the handler writes to [1], and the event loop reads [0] through a
// QSocketNotifier.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // Only a one-byte write happens in the handler; the shutdown itself runs in the notifier's
    // slot on the main thread.
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// The value is the argument after the name. A name given last, with nothing after it, yields the
// fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// Both fields are filled whenever given. The SQLite path always gets a default: with XDG_DATA_HOME
// unset and home /home/u, it is /home/u/.local/share/varo-orderserver/varo.db.
DbConfig configFrom(const QStringList &args)
{
    DbConfig c;
    c.postgresUrl = option(args, QStringLiteral("--postgres"));
    c.sqliteFile = option(args, QStringLiteral("--db"));
    if (c.sqliteFile.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        c.sqliteFile = base + QStringLiteral("/varo-orderserver/varo.db");
    }
    return c;
}

// Prints the message and gives exit code 1 for main to return.
int fail(const QString &text)
{
    QTextStream(stderr) << "varo-orderserver: " << text << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
#ifdef VARO_MIMALLOC
    // A large answer (a stock search of thousands of rows) takes a few
    // megabytes for its table and its reply and gives them back. The
    // allocator hands freed memory back to the system after 25 ms, so the
    // next such call, a moment later, faulted all of it in again: on a
    // virtual machine that was nearly half the server's time for the call.
    // Kept for a second, it serves the calls of one user's burst of work.
    mi_option_set(mi_option_decommit_delay, 1000);
#endif
    // Reports and pictures are drawn without any display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varo-orderserver"));
    // The program name is dropped, so args[0] is the command and options are searched across all
    // of them.
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    const QString cmd = args.value(0);
    if (cmd.isEmpty() || cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        out << kUsage;
        // No command at all exits with 2; an explicit help request exits with 0.
        return cmd.isEmpty() ? 2 : 0;
    }

    try {
        // Every command opens and migrates the database first, so seed, register, user and call
        // all run against the current schema.
        Database db(configFrom(args));
        db.migrate();
        Repository repo(db);

        if (cmd == QLatin1String("seed")) {
            SeedOptions o;
            bool ok = true;
            // An empty or non-numeric --items fails the range check; the default is 20000.
            o.items = option(args, QStringLiteral("--items"), QStringLiteral("20000")).toInt(&ok);
            if (!ok || o.items < 1 || o.items > 10000000)
                return fail(QStringLiteral("--items wants a number from 1 to 10000000"));
            if (!db.isEmpty()) {
                // --if-empty is tested before --replace, so with both given a filled database is
                // left untouched.
                if (args.contains(QStringLiteral("--if-empty")))
                    return 0;
                if (!args.contains(QStringLiteral("--replace")))
                    return fail(QStringLiteral("the database already holds data; add --replace to overwrite it"));
                // A filled database is cleared completely before the demo data goes in.
                clearDatabase(db);
            }
            seedDatabase(db, o);
            out << "seeded " << o.items << " items" << Qt::endl;
            return 0;
        }
        if (cmd == QLatin1String("register")) {
            const QString id = option(args, QStringLiteral("--computer-id"));
            const QString user = option(args, QStringLiteral("--user"));
            if (id.isEmpty() || user.isEmpty())
                return fail(QStringLiteral("register wants --computer-id ID --user NAME"));
            if (args.contains(QStringLiteral("--if-unregistered"))) {
                // With --if-unregistered, a computer already bound is reported with its current
                // user and left unchanged.
                const Session bound = repo.identity.sessionForComputer(id);
                if (bound.Varmi) {
                    out << "computer " << id << " already belongs to " << bound.ADI << Qt::endl;
                    return 0;
                }
            }
            repo.identity.registerComputer(id, user);
            // Printed upper-cased because that is how registerComputer looked the name up.
            out << "computer " << id << " belongs to " << user.toUpper() << Qt::endl;
            return 0;
        }
        if (cmd == QLatin1String("user")) {
            const QString sub = args.value(1);
            if (sub == QLatin1String("list")) {
                const Table t = repo.identity.users();
                // Each user becomes one line of NAME=value pairs in column order.
                for (int r = 0; r < t->recordCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < t->fieldCount(); ++c)
                        cells << t->field(c)->fieldName() + QLatin1Char('=') + t->field(c)->stringAt(r);
                    out << cells.join(QLatin1Char(' ')) << Qt::endl;
                }
                return 0;
            }
            if (sub == QLatin1String("add") && args.size() >= 6) {
                // TYPE and ACCOUNT go through toInt, so text that is not a number becomes 0 before
                // addUser checks it.
                const int no = repo.identity.addUser(args[2], args[3], args[4].toInt(), args[5].toInt());
                out << "user " << args[2].toUpper() << " added as " << no << Qt::endl;
                return 0;
            }
            if ((sub == QLatin1String("enable") || sub == QLatin1String("disable")) && args.size() >= 3) {
                repo.identity.setUserActive(args[2], sub == QLatin1String("enable"));
                return 0;
            }
            return fail(QStringLiteral("user list | add NAME PASSWORD TYPE ACCOUNT | enable NAME | disable NAME"));
        }
        if (cmd == QLatin1String("call")) {
            ServerMethods methods(repo);
            QJsonArray params;
            // Text that is not a JSON array leaves the parameters empty.
            if (args.size() > 2)
                params = QJsonDocument::fromJson(args[2].toUtf8()).array();
            out << QJsonDocument(methods.call(args.value(1), params)).toJson(QJsonDocument::Indented);
            return 0;
        }
        if (cmd != QLatin1String("serve")) {
            QTextStream(stderr) << kUsage;
            return 2;
        }

        // serve fills an empty database with the default demo data before it listens.
        if (db.isEmpty())
            seedDatabase(db, SeedOptions{});
        // Every open connection is a descriptor: take all the system allows.
        if (rlimit r{}; ::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
            r.rlim_cur = r.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &r);
        }
        ServerMethods methods(repo);
        QThreadPool pool;
        // The default is four per ideal thread, at least 4: 8 cores give 32. Any value is clamped
        // to 1–256, and non-numeric text becomes 0 and so 1.
        const int workers = option(args, QStringLiteral("--workers"), QString::number(std::max(4, QThread::idealThreadCount() * 4))).toInt();
        pool.setMaxThreadCount(std::clamp(workers, 1, 256));
        pool.setExpiryTimeout(-1);  // keep workers, and with them their database connections

        const QString downloads = option(args, QStringLiteral("--download-dir"),
                                         QFileInfo(db.config().sqliteFile).absolutePath() + QStringLiteral("/program"));
        HttpServer http(methods, repo, pool, downloads);
        // A missing option gives the fallback. A non-number or a value ≤ 0 throws, which the outer
        // catch turns into exit 1.
        auto positive = [&](const char *name, int fallback) {
            bool ok = false;
            const int v = option(args, QString::fromLatin1(name), QString::number(fallback)).toInt(&ok);
            if (!ok || v <= 0)
                throw std::runtime_error(std::string(name) + " wants a positive whole number");
            return v;
        };
        HttpLimits web;
        web.maxConnections = positive("--http-max-connections", web.maxConnections);
        web.idleTimeoutSeconds = positive("--http-idle-timeout", web.idleTimeoutSeconds);
        web.headerDeadlineSeconds = positive("--http-header-deadline", web.headerDeadlineSeconds);
        web.restFromAnywhere = args.contains(QStringLiteral("--rest-from-anywhere"));
        // Limits are set before listen, so the first connection already gets them.
        http.setLimits(web);
        const quint16 httpPort = quint16(option(args, QStringLiteral("--http-port"), QStringLiteral("8080")).toUInt());
        if (!http.listen(httpPort))
            return fail(QStringLiteral("cannot listen on HTTP port %1").arg(httpPort));
        const quint16 port = quint16(option(args, QStringLiteral("--port"), QStringLiteral("9095")).toUInt());
        // Strict unless told otherwise: a connection acts for the accounts
        // its handshake's credentials allow. The open mode is for clients
        // that send none, and it lets anyone act for anyone.
        const bool compat = args.contains(QStringLiteral("--compat"));
        if (compat)
            QTextStream(stderr) << "varo-orderserver: WARNING: --compat: callers are NOT authenticated; anyone who reaches port "
                                << option(args, QStringLiteral("--port"), QStringLiteral("9095"))
                                << " can read and change every account and read every password" << Qt::endl;
        // Each call goes through this handler. Without --compat the peer is passed on, so the
        // method can check the connection's proven caller.
        varo::MethodServer wire(varo::MethodServer::PeerHandler([&methods, compat](const QString &m, const QJsonArray &p, varo::Peer &peer) {
                                    return compat ? methods.run(m, p) : methods.run(m, p, peer);
                                }),
                                &pool);
        // The options are in seconds; the server takes milliseconds.
        wire.setIdleTimeout(positive("--idle-timeout", 30) * 1000);
        wire.setRequestDeadline(positive("--request-deadline", 60) * 1000);
        wire.setIoThreads(positive("--io-threads", 2));
        // Without the option, the method server's own connection limit stays.
        if (args.contains(QStringLiteral("--max-connections")))
            wire.setMaxConnections(positive("--max-connections", 1));
        if (!wire.listen(QHostAddress::Any, port))
            return fail(QStringLiteral("cannot listen on port %1").arg(port));

        // Requests in the outbox go out through the relay in the background,
        // a round every few seconds; a failed round leaves them for the next.
        const SmtpConfig smtp = SmtpConfig::fromArguments(args);
        // Keeps rounds from overlapping: exchange returns the previous value, so a tick that
        // arrives while a round is still running does nothing.
        std::atomic<bool> mailing{false};
        QString lastMailError;  // said once, not every round
        QTimer mailTimer;
        if (smtp.enabled()) {
            QObject::connect(&mailTimer, &QTimer::timeout, &app, [&] {
                if (mailing.exchange(true))
                    return;
                // The round runs on the worker pool, so a relay timeout of up to timeoutMs never
                // blocks the event loop. The captured locals outlive it because main waits for the
                // pool before returning.
                pool.start([&] {
                    QString error;
                    try {
                        sendOutbox(repo, smtp, &error);
                    } catch (const std::exception &e) {
                        error = QString::fromUtf8(e.what());
                    }
                    if (!error.isEmpty() && error != lastMailError)
                        QTextStream(stderr) << "varo-orderserver: mail: " << error << Qt::endl;
                    // A successful round clears the remembered error, so the same failure is
                    // reported again if it comes back later.
                    lastMailError = error;
                    // Cleared last, so the next tick can start a new round.
                    mailing = false;
                });
            });
            // Every 3000 ms: up to 100 mails per round, by sendOutbox's default.
            mailTimer.start(3000);
        }

        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
            return fail(QStringLiteral("socketpair failed"));
        QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
            char c;
            [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
            // Both servers stop accepting and the mail timer stops before the loop ends; a mail
            // round already running still finishes.
            http.close();
            wire.close();
            mailTimer.stop();
            QCoreApplication::quit();
        });
        // The handlers are installed only after the notifier is connected, so every byte written
        // has a reader.
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        out << "varo-orderserver: methods on port " << wire.serverPort() << ", web on port " << http.port() << Qt::endl;
        const int rc = app.exec();
        // Waits at most 10 s. A call still running after that overlaps the destruction of the
        // database objects.
        pool.waitForDone(10000);  // calls in progress finish before the database closes
        return rc;
    } catch (const std::exception &e) {
        // Errors thrown by any command as std::exception, including the limit checks above, end
        // here with exit code 1.
        return fail(QString::fromUtf8(e.what()));
    }
}
