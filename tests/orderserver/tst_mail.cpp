/*
 * Tests the SMTP sender and the outbox against a scripted relay that runs on a thread of its own.
 * Each test builds a FakeRelay from a Script of replies and points an SmtpConfig at its local port
 * with configFor. It then calls sendMail or sendOutbox and inspects the commands and message
 * bodies the relay recorded. The relay thread fills those lists while the test thread reads them,
 * so both sides take the mutex.
 */
#include "orderserver/database.h"
#include "orderserver/mailsender.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

using namespace varo::orderserver;

namespace {

// A relay that answers from a script and keeps what it was told. Each
// command gets the answer the script has for it (250 by default).
class FakeRelay {
public:
    // Only these four replies vary; every other answer in converse is fixed text.
    struct Script {
        QByteArray greeting = "220 fake ESMTP";
        QByteArray ehlo = "250-fake\r\n250 8BITMIME";
        QByteArray rcpt = "250 ok";
        QByteArray afterData = "250 queued";
    };

    // The port arrives through a promise, so the constructor returns only once the listener is up.
    // A failed listen delivers 0, which the tests check with QVERIFY(relay.port()).
    explicit FakeRelay(Script script) : m_script(std::move(script))
    {
        std::promise<quint16> port;
        m_port = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        m_portValue = m_port.get();
    }
    // The thread notices m_stop within one 50 ms poll of its accept loop, so join waits at most
    // that long plus any conversation still in progress.
    ~FakeRelay()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_portValue; }
    // The commands and DATA bodies of every conversation, in order.
    QList<QByteArray> commands() { std::lock_guard l(m_mutex); return m_commands; }
    QList<QByteArray> messages() { std::lock_guard l(m_mutex); return m_messages; }

private:
    // The listener is created on the relay thread because Qt sockets must be used from the thread
    // that owns them. Connections are served one at a time, so a second client waits until the
    // first conversation ends.
    void run(std::promise<quint16> &port)
    {
        QTcpServer listener;
        port.set_value(listener.listen(QHostAddress::LocalHost, 0) ? listener.serverPort() : 0);
        while (!m_stop) {
            if (!listener.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> s(listener.nextPendingConnection());
            // Detaching from the listener makes the unique_ptr the sole owner, so each socket is
            // deleted at the end of its loop turn instead of piling up under the listener.
            s->setParent(nullptr);
            converse(*s);
        }
    }
    // Appends the line end itself, so a multi-line script entry such as the EHLO reply carries
    // only its inner CRLFs.
    void say(QTcpSocket &s, const QByteArray &line)
    {
        s.write(line + "\r\n");
        s.waitForBytesWritten(2000);
    }
    void converse(QTcpSocket &s)
    {
        say(s, m_script.greeting);
        // A greeting other than 220 ends the conversation at once; the socket closes when run
        // drops it.
        if (!m_script.greeting.startsWith("220"))
            return;
        bool inData = false;
        QByteArray data;
        while (s.state() == QAbstractSocket::ConnectedState) {
            // Two seconds without a new line ends the conversation, which also covers a client
            // that simply stops talking.
            if (!s.canReadLine() && !s.waitForReadyRead(2000))
                return;
            while (s.canReadLine()) {
                const QByteArray line = s.readLine();
                // DATA lines are kept exactly as sent, CRLFs and dot-stuffing included, so the
                // tests see the wire form; they never enter the command list.
                if (inData) {
                    if (line == ".\r\n") {
                        inData = false;
                        std::lock_guard l(m_mutex);
                        m_messages << data;
                        data.clear();
                        say(s, m_script.afterData);
                    } else {
                        data += line;
                    }
                    continue;
                }
                const QByteArray cmd = line.trimmed();
                {
                    std::lock_guard l(m_mutex);
                    m_commands << cmd;
                }
                if (cmd.startsWith("EHLO"))
                    say(s, m_script.ehlo);
                else if (cmd == "STARTTLS")  // no TLS here: whoever insists must give up
                    say(s, "454 TLS not available");
                else if (cmd.startsWith("AUTH"))
                    say(s, "235 welcome");
                else if (cmd.startsWith("RCPT"))
                    say(s, m_script.rcpt);
                else if (cmd == "DATA") {
                    say(s, "354 go on");
                    inData = true;
                } else if (cmd == "QUIT") {
                    say(s, "221 bye");
                    s.disconnectFromHost();
                    return;
                } else
                    say(s, "250 ok");
            }
        }
    }

    Script m_script;
    std::thread m_thread;
    std::future<quint16> m_port;
    quint16 m_portValue = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<QByteArray> m_commands, m_messages;
};

SmtpConfig configFor(quint16 port)
{
    SmtpConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port;
    c.from = QStringLiteral("siparis@varo.example");
    c.to = QStringLiteral("bayi@varo.example");
    c.timeoutMs = 3000;
    return c;
}

}  // namespace

class TestMail : public QObject {
    Q_OBJECT

private slots:
    void conversation_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("ehlo");
        QTest::addColumn<QByteArray>("rcpt");
        QTest::addColumn<QByteArray>("afterData");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << QByteArray("220 fake") << QByteArray("250-fake\r\n250 8BITMIME") << QByteArray("250 ok")
                                  << QByteArray("250 queued") << true << QString();
        // The EHLO is refused with 502 and the mail must still go out, so the sender has to retry
        // with some other greeting, which the relay's catch-all 250 accepts.
        QTest::newRow("old relay, HELO only") << QByteArray("220 fake") << QByteArray("502 what") << QByteArray("250 ok")
                                              << QByteArray("250 queued") << true << QString();
        QTest::newRow("greeting refused") << QByteArray("554 go away") << QByteArray() << QByteArray() << QByteArray() << false
                                          << QStringLiteral("SMTP: 554 go away");
        QTest::newRow("recipient refused") << QByteArray("220 fake") << QByteArray("250 fake") << QByteArray("550 no such user")
                                           << QByteArray("250 queued") << false << QStringLiteral("SMTP: 550 no such user");
        QTest::newRow("message refused") << QByteArray("220 fake") << QByteArray("250 fake") << QByteArray("250 ok")
                                         << QByteArray("552 too big") << false << QStringLiteral("SMTP: 552 too big");
    }
    void conversation()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, ehlo);
        QFETCH(QByteArray, rcpt);
        QFETCH(QByteArray, afterData);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        FakeRelay relay({greeting, ehlo, rcpt, afterData});
        QVERIFY(relay.port());
        QString why;
        // A line of only a dot must not end the message early.
        const QString body = QStringLiteral("Firma Adı: Öz Yedek Parça\n.\n..iki nokta\r\nson");
        QCOMPARE(sendMail(configFor(relay.port()), QStringLiteral("Yeni Kullanıcı İsteği"), body, &why), sent);
        QCOMPARE(why, error);
        if (!sent)
            return;
        const QList<QByteArray> cmds = relay.commands();
        QVERIFY(cmds.contains("MAIL FROM:<siparis@varo.example>"));
        QVERIFY(cmds.contains("RCPT TO:<bayi@varo.example>"));
        // The sender must end with QUIT. Body lines never enter the command list, so QUIT is truly
        // the last thing said.
        QCOMPARE(cmds.last(), QByteArray("QUIT"));
        QCOMPARE(relay.messages().size(), 1);
        const QByteArray m = relay.messages().first();
        // The subject is sent as a UTF-8 base64 encoded word, so its non-ASCII letters survive in
        // an ASCII header.
        QVERIFY(m.contains("Subject: =?UTF-8?B?" + QStringLiteral("Yeni Kullanıcı İsteği").toUtf8().toBase64() + "?=\r\n"));
        // The literal is split so that the escape \xa7 does not swallow the following a as one
        // more hex digit.
        QVERIFY(m.contains("\r\n\r\nFirma Ad\xc4\xb1: \xc3\x96z Yedek Par\xc3\xa7" "a\r\n..\r\n...iki nokta\r\nson\r\n"));
    }

    // A password never travels in the clear unless plain is asked for; a
    // relay without TLS still takes mail that needs no login.
    void securedRelay_data()
    {
        QTest::addColumn<QByteArray>("ehlo");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("startTlsTried");
        QTest::addColumn<bool>("loggedIn");
        const QByteArray offersTls = "250-fake\r\n250-STARTTLS\r\n250 AUTH PLAIN";
        const QByteArray noTls = "250-fake\r\n250 AUTH PLAIN";
        const int autoTls = int(SmtpConfig::Security::Auto), starttls = int(SmtpConfig::Security::StartTls),
                  plain = int(SmtpConfig::Security::None);
        // With a password and Auto, a failed STARTTLS aborts the send and no AUTH follows, so the
        // password never goes out in the clear.
        QTest::newRow("password, TLS fails") << offersTls << autoTls << "gizli" << false << true << false;
        QTest::newRow("password, no TLS offered") << noTls << autoTls << "gizli" << false << false << false;
        QTest::newRow("TLS required, not offered") << noTls << starttls << QString() << false << false << false;
        // Without a password, the same failed STARTTLS is no obstacle: the mail goes out
        // unencrypted and no login is tried.
        QTest::newRow("no password, TLS fails") << offersTls << autoTls << QString() << true << true << false;
        QTest::newRow("plain asked for") << noTls << plain << "gizli" << true << false << true;
    }
    void securedRelay()
    {
        QFETCH(QByteArray, ehlo);
        QFETCH(int, security);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        QFETCH(bool, startTlsTried);
        QFETCH(bool, loggedIn);
        FakeRelay::Script script;
        script.ehlo = ehlo;
        FakeRelay relay(script);
        SmtpConfig c = configFor(relay.port());
        c.security = SmtpConfig::Security(security);
        if (!password.isEmpty()) {
            c.user = QStringLiteral("siparis");
            c.password = password;
        }
        QString why;
        QVERIFY2(sendMail(c, QStringLiteral("Konu"), QStringLiteral("metin"), &why) == sent, qPrintable(why));
        QCOMPARE(why.isEmpty(), sent);
        const QList<QByteArray> cmds = relay.commands();
        QCOMPARE(cmds.contains("STARTTLS"), startTlsTried);
        // AUTH PLAIN carries base64 of NUL, user, NUL, password, which is 1 + 7 + 1 + 5 = 14
        // bytes. The explicit length keeps the embedded NULs.
        const QByteArray login = "AUTH PLAIN " + QByteArray("\0siparis\0gizli", 14).toBase64();
        QCOMPARE(cmds.contains(login), loggedIn);
        // This goes beyond the exact login line: in a row that expects no login, no AUTH command
        // of any form may appear.
        for (const QByteArray &cmd : cmds)
            QVERIFY2(loggedIn || !cmd.startsWith("AUTH"), cmd.constData());
        QCOMPARE(relay.messages().size(), sent ? 1 : 0);
    }

    void badAddressesNeverReachTheRelay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("empty") << QString();
        // A CRLF in the sender address would smuggle a second command into the conversation, so it
        // must be refused before anything is said.
        QTest::newRow("line break") << QStringLiteral("a@b\r\nRCPT TO:<x@y>");
        QTest::newRow("angle bracket") << QStringLiteral("a@b>");
    }
    void badAddressesNeverReachTheRelay()
    {
        QFETCH(QString, from);
        FakeRelay relay({});
        SmtpConfig c = configFor(relay.port());
        c.from = from;
        QString why;
        QVERIFY(!sendMail(c, QStringLiteral("x"), QStringLiteral("y"), &why));
        // An empty command list shows that the check happens before any command reaches the relay.
        QVERIFY(relay.commands().isEmpty());
    }

    void outboxIsSentAndMarked_data()
    {
        QTest::addColumn<QByteArray>("rcpt");
        QTest::addColumn<bool>("relayConfigured");
        QTest::addColumn<int>("sent");
        QTest::newRow("relay takes them") << QByteArray("250 ok") << true << 2;
        QTest::newRow("relay refuses") << QByteArray("451 later") << true << 0;
        QTest::newRow("no relay") << QByteArray("250 ok") << false << 0;
    }
    void outboxIsSentAndMarked()
    {
        QFETCH(QByteArray, rcpt);
        QFETCH(bool, relayConfigured);
        QFETCH(int, sent);
        QTemporaryDir dir;
        Database db(DbConfig{dir.filePath(QStringLiteral("m.db")), {}});
        db.migrate();
        seedDatabase(db, SeedOptions{50, 5, 5});
        Repository repo(db);
        // Emptying the outbox first leaves exactly the two mails queued below, so the counts are
        // exact.
        exec(db.connection(), "DELETE FROM postakutusu");
        repo.site.queueMail(QStringLiteral("PC-1"), QStringLiteral("Yeni Kullanıcı"), QStringLiteral("Firma Adı: A"));
        repo.site.queueMail(QStringLiteral("PC-2"), QStringLiteral("Şifre Hatırlatma"), QStringLiteral("Kullanıcı: B"));
        FakeRelay::Script script;
        script.rcpt = rcpt;
        FakeRelay relay(script);
        SmtpConfig c = configFor(relay.port());
        if (!relayConfigured)
            c.host.clear();
        QString why;
        QCOMPARE(sendOutbox(repo, c, &why), sent);
        QCOMPARE(relay.messages().size(), sent);
        // pendingMail lists unsent mail, so sent plus pending must add up to the two queued.
        QCOMPARE(repo.site.pendingMail(10).size(), 2 - sent);
        if (sent) {
            // The first message received is the first one queued, and its body carries the
            // computer name passed to queueMail.
            QVERIFY(relay.messages().at(0).contains("Bilgisayar: PC-1"));
            QCOMPARE(sendOutbox(repo, c, &why), 0);  // sent ones do not go twice
        }
    }
};

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
