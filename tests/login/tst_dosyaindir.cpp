/*
 * Tests the setup download dialog `Tdosyaindir` and the `SetupDownloader` helpers: progress-text
 * formatting, the built-in defaults, and complete downloads against a local HTTP server. Each
 * download test injects starter, error-box and terminator callbacks, so no real program is
 * launched and the process never exits. The dialog downloads once it is shown and finishes by
 * calling the terminator, which the tests wait for. `OneShotHttp` answers each request with the
 * status and body set on it and keeps the raw bytes of the last request for header checks.
 */
#include "web/dosyaindir.h"
#include "web/setupdownloader.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace varo::web;

namespace {

// Answers every request with one canned HTTP response and records the request.
class OneShotHttp : public QObject {
public:
    // Tests change status and body after construction but before the dialog is shown; the lambda
    // reads them only when a request arrives.
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray lastRequest;
    int requests = 0;

    OneShotHttp()
    {
        // Listens on a free loopback port, which `url()` reads back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Each connection gets its own buffer because a request can arrive in several
                // `readyRead` chunks; it is freed when the socket disconnects.
                auto *buf = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
                    buf->append(s->readAll());
                    // Only the header terminator is awaited, so any request body is never read.
                    if (!buf->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    lastRequest = *buf;
                    // Content-Length follows the body size, so the empty-body case sends 0;
                    // closing the connection marks the end of the reply for the client.
                    QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\n"
                                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
                    s->write(head + body);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buf] { delete buf; s->deleteLater(); });
            }
        });
    }
    QUrl url() const
    {
        // The path ends in the same file name the default target uses.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/program/DVVaroOtomotivSetup.exe").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

} // namespace

class TstDosyaIndir : public QObject {
    Q_OBJECT
private slots:
    void progressText_data();
    void progressText();
    void defaults();
    void download_data();
    void download();
    void runsOnce();
};

void TstDosyaIndir::progressText_data()
{
    QTest::addColumn<qint64>("read");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("text");
    // `1 << 20` bytes is 1 MiB, so 1 of 2 MiB gives 50,00 and 1,00/2,00, with a comma as the
    // decimal separator.
    QTest::newRow("half of 2 MiB") << qint64(1 << 20) << qint64(2 << 20) << "Bilgi: %50,00  İndirilen: 1,00/2,00 Mb";
    QTest::newRow("start") << qint64(0) << qint64(3 << 20) << "Bilgi: %0,00  İndirilen: 0,00/3,00 Mb";
    // 1000 of 3000 bytes gives 33,33 even though both sizes round to 0,00 Mb, so the percentage
    // comes from bytes, not from the rounded Mb values.
    QTest::newRow("third") << qint64(1000) << qint64(3000) << "Bilgi: %33,33  İndirilen: 0,00/0,00 Mb";
    // Multiplying in qint64 keeps 3000 MiB (about 3.1e9 bytes) from overflowing int; 1500,00 also
    // shows that no thousands separator is inserted.
    QTest::newRow("large, no grouping") << qint64(1500) * (1 << 20) << qint64(3000) * (1 << 20)
                                        << "Bilgi: %50,00  İndirilen: 1500,00/3000,00 Mb";
}

void TstDosyaIndir::progressText()
{
    QFETCH(qint64, read);
    QFETCH(qint64, length);
    QFETCH(QString, text);
    QCOMPARE(SetupDownloader::progressText(read, length), text);
}

void TstDosyaIndir::defaults()
{
    Tdosyaindir d(nullptr, 6);
    QCOMPARE(d.windowTitle(), QStringLiteral("Dosya İndir"));
    QVERIFY(d.labelText().endsWith(QStringLiteral("Lütfen Bekleyiniz...!\r\nVersion: 6-5")));
    QCOMPARE(SetupDownloader::defaultUrl().path(), QStringLiteral("/program/DVVaroOtomotivSetup.exe"));
    // A demo site given at run time; its own path does not matter.
    qputenv("VARO_WEB_SITE", "http://127.0.0.1:9999/portal/");
    QCOMPARE(SetupDownloader::defaultUrl(), QUrl(QStringLiteral("http://127.0.0.1:9999/program/DVVaroOtomotivSetup.exe")));
    // Unset again so later tests see the built-in default.
    qunsetenv("VARO_WEB_SITE");
    QVERIFY(SetupDownloader::defaultTargetPath().endsWith(QStringLiteral("/DVVaroOtomotivSetup.exe")));
    // Constructing the dialog starts nothing; the flag stays false until it is shown.
    QVERIFY(!d.basladi);
}

void TstDosyaIndir::download_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("error");
    // `2 << 20` is 2 MiB, which is why the final progress reads 2,00/2,00.
    QTest::newRow("success replaces older file") << QByteArray("200 OK") << (2 << 20) << true << QString();
    QTest::newRow("not found is never started") << QByteArray("404 Not Found") << 120 << false
                                                << QStringLiteral("Hata Oluştu !\r\nHata: HTTP 404 Not Found");
    QTest::newRow("server error page") << QByteArray("500 Internal Server Error") << 50 << false
                                       << QStringLiteral("Hata Oluştu !\r\nHata: HTTP 500 Internal Server Error");
    // A 200 reply with no body still counts as a failure.
    QTest::newRow("empty body") << QByteArray("200 OK") << 0 << false
                                << QStringLiteral("Hata Oluştu !\r\nHata: Sunucudan boş yanıt geldi");
}

void TstDosyaIndir::download()
{
    QFETCH(QByteArray, status);
    QFETCH(int, size);
    QFETCH(bool, started);
    QFETCH(QString, error);

    OneShotHttp http;
    http.status = status;
    http.body = QByteArray(size, 'x');
    QTemporaryDir dir;
    // A pre-existing file at the target shows whether a download replaces it or leaves it alone.
    const QString target = dir.filePath(QStringLiteral("DVVaroOtomotivSetup.exe"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old setup");
    }

    Tdosyaindir d(nullptr, 4);
    d.setSource(http.url());
    d.setTarget(target);
    QStringList startedWith;
    QStringList errors;
    // Starts at -1 so the wait below lasts until the terminator runs; success and failure both end
    // with code 0.
    int exitCode = -1;
    QStringList progressSeen;
    d.setStarter([&](const QString &path, const QStringList &args) {
        startedWith << path << args;
        // The text captured when the starter runs is 100 %, so the program is started only after
        // the whole file has arrived.
        progressSeen << d.bilgiText();
        return true;
    });
    d.setErrorBox([&](QWidget *, const QString &t) { errors << t; });
    d.setTerminator([&](int code) { exitCode = code; });
    d.show();
    QTRY_COMPARE(exitCode, 0);
    QCOMPARE(http.requests, 1);
    // The downloader sends browser-like User-Agent and Accept-Language headers.
    QVERIFY(http.lastRequest.contains("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"));
    QVERIFY(http.lastRequest.contains("Accept-Language: en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4"));
    if (started) {
        QCOMPARE(startedWith, (QStringList{target, QStringLiteral("/silent")}));
        QVERIFY(errors.isEmpty());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), http.body);
        // A successful download also marks the file as executable by its owner.
        QVERIFY(f.permissions() & QFile::ExeOwner);
        QCOMPARE(progressSeen, QStringList{QStringLiteral("Bilgi: %100,00  İndirilen: 2,00/2,00 Mb")});
    } else {
        QVERIFY(startedWith.isEmpty());
        QCOMPARE(errors, QStringList{error});
        // The setup program already there stays as it was until a new one
        // has fully arrived.
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old setup"));
    }
}

void TstDosyaIndir::runsOnce()
{
    OneShotHttp http;
    http.body = "setup";
    QTemporaryDir dir;
    Tdosyaindir d(nullptr, 4);
    d.setSource(http.url());
    d.setTarget(dir.filePath(QStringLiteral("s.exe")));
    int starts = 0;
    // Counts each start; the comparison always yields true, so every start reports success.
    d.setStarter([&](const QString &, const QStringList &) { return ++starts > 0; });
    d.setTerminator([](int) {});
    d.show();
    QTRY_COMPARE(starts, 1);
    // Hiding, showing again and activating the window must not start a second download.
    d.hide();
    d.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&d, &activate);
    // The pause gives a second request or start time to happen before the counts are checked.
    QTest::qWait(50);
    QCOMPARE(starts, 1);
    QCOMPARE(http.requests, 1);
}

QTEST_MAIN(TstDosyaIndir)
#include "tst_dosyaindir.moc"
