#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThreadPool;

namespace varo::orderserver {

class ServerMethods;
class Repository;

struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QByteArray wwwAuthenticate;  // set on 401
};

struct HttpLimits {
    int maxConnections = 512;
    int idleTimeoutSeconds = 30;      // a silent connection, also between keep-alive requests
    int headerDeadlineSeconds = 10;   // from a request's first byte to the end of its header
    int headerLimitBytes = 32 * 1024; // request line and header fields together
    qint64 maxBody = 1 << 20;
    bool restFromAnywhere = false;    // the method mirror answers other hosts too
};

// The web side: the company site root, the setup download from an operator
// folder, the dealer portal's card page and a JSON mirror of the server
// methods. The pages are public; the mirror wants a registered user's name
// and password (HTTP Basic), runs writing methods only for POST and answers
// only this machine unless told otherwise. Connections are read by the HTTP
// library's own thread; a request goes to the worker pool once it is whole.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(ServerMethods &methods, Repository &repo, QThreadPool &pool, QString downloadFolder, QObject *parent = nullptr);
    ~HttpServer() override;

    void setLimits(const HttpLimits &limits) { m_limits = limits; }
    bool listen(quint16 port, const QHostAddress &address = QHostAddress::Any);
    quint16 port() const { return m_port; }
    void close();

    // One request to its answer; runs on a worker thread. `authorization` is
    // the request's Authorization header, `local` whether it came from this
    // machine.
    HttpReply handle(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                     const QByteArray &authorization = {}, bool local = true);

    struct Impl;

private:
    // The user and password of an HTTP Basic header belong to an active user.
    bool authorized(const QByteArray &authorization);

    ServerMethods &m_methods;
    Repository &m_repo;
    QThreadPool &m_pool;
    QString m_downloads;
    HttpLimits m_limits;
    quint16 m_port = 0;
    std::unique_ptr<Impl> m_impl;
    QTimer m_sweep;
};

// The card page with the four values it was given, HTML-escaped.
QByteArray cardPageHtml(const QString &carino, const QString &sube, const QString &firmasi, const QString &bakiye);

// Whether the mirror runs `method` for a GET: only methods that read.
bool readOnlyMethod(const QString &method);

}  // namespace varo::orderserver
