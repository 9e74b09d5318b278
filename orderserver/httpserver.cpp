/*
 * An embedded HTTP server on libmicrohttpd that serves a start page, plain files from an operator
 * folder, a card payment page and a REST-style call interface to the server methods. The daemon
 * runs its own polling thread. onRequest is called several times per request to gather the header
 * and body, then suspends the connection and gives the request to the Qt thread pool, where handle
 * builds the reply and the connection is resumed so the next call sends it. Impl records when each
 * connection's header began, so a half-second Qt timer can hang up on late headers. It also counts
 * jobs on the pool so close can wait for them before stopping the daemon. For the method
 * interface, handle requires a loopback peer unless restFromAnywhere is set, Basic credentials
 * that match the users table, and POST for any known method not listed as read-only.
 */
#include "orderserver/httpserver.h"

#include "orderserver/database.h"
#include "orderserver/methods.h"
#include "orderserver/repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unordered_map>

namespace varo::orderserver {

namespace {

// Steady clock, so header deadlines measure elapsed time and are not moved by changes to the wall
// clock; only differences between these values are used.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Only the title is escaped; bodyHtml goes in as given, and every caller here passes fixed markup.
HttpReply html(int status, const QString &title, const QString &bodyHtml)
{
    HttpReply r;
    r.status = status;
    r.body = QStringLiteral("<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title></head><body>%2</body></html>")
                 .arg(title.toHtmlEscaped(), bodyHtml)
                 .toUtf8();
    return r;
}

HttpReply json(int status, const QJsonObject &o)
{
    HttpReply r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

}  // namespace

// Every value is HTML-escaped before it is placed. The balance fills both the display cell and the
// amount field's default, since %4 appears twice. The form's onsubmit returns false, so the page
// itself never submits anything.
QByteArray cardPageHtml(const QString &carino, const QString &sube, const QString &firmasi, const QString &bakiye)
{
    auto e = [](const QString &s) { return s.toHtmlEscaped(); };
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Sanal Kart Ödeme</title>"
               "<style>body{font-family:sans-serif;margin:2em}td{padding:4px 12px}</style></head><body>"
               "<h2>Sanal Kart ile Ödeme</h2><table>"
               "<tr><td>Cari No</td><td id=\"carino\">%1</td></tr><tr><td>Şube</td><td id=\"sube\">%2</td></tr>"
               "<tr><td>Firma</td><td id=\"firmasi\">%3</td></tr><tr><td>Bakiye</td><td id=\"bakiye\">%4</td></tr></table>"
               "<form onsubmit=\"return false\"><p>Kart No <input name=\"kart\" autocomplete=\"off\"></p>"
               "<p>Tutar <input name=\"tutar\" value=\"%4\"></p><p><button>Öde</button></p></form></body></html>")
        .arg(e(carino), e(sube), e(firmasi), e(bakiye))
        .toUtf8();
}

// Exact, case-sensitive name match against a set built once on the first call; a method missing
// from the set counts as one that changes data.
bool readOnlyMethod(const QString &method)
{
    // Methods that change nothing; everything else (baskets, orders,
    // balances, collections, mail, registrations, the computer's password)
    // runs only for a POST.
    static const QSet<QString> reads{
        "EchoString", "ReverseString", "StokAra", "SepetVer", "OncekiSiparisler", "OncekiSiparisler2", "CariEkstreVer",
        "CariEkstreVer2", "CariEkstreVer2Baslik", "YenilerVer", "VaroYenilerVer", "YenilerVerMobile", "KampanyaliVer",
        "VaroKampanyaliVer", "KampanyaliVermMobil", "DuyuruVer", "DuyuruVer2", "BakiyelerVer", "ResimVer5", "ResimVer6",
        "StokAraTesvo", "Dornavel", "StokAraVaro", "TeslimVer", "KargoVer", "KargolarVer", "Oncekiler", "SiparisAyrintisi",
        "FaturaGetir", "FaturaAltGetir", "SiparisAytintisiDip", "CariAra", "SepetSayisi", "TusSonuclariVer", "CariSepetVer",
        "DosyaIndir", "BelgeIndir", "BelgeIndir2", "KayanYaziGetir", "BannerResimVer", "RaporGetir", "KurlariAl",
        "BalonGetir", "TumSiparislerVer", "MobilStokara", "MobilStokNoAra", "SepetMobilVer", "MobilCariBilgisiGetir",
        "AcilisReklamAdet", "AcilisREklamVer", "AcilisEkranlarVer", "AcilisEkranlarVer2", "MobilStokaraGeri",
        "MobilStokaraAdimli", "DepartmanlariGetir", "VarodeAra", "DosyaListesi", "DosyaListesi2", "AcilisEkranlariVerData",
        "BuyukResimVer", "HttpResimVer", "KucukResimVer", "BalonGetir2", "RaporAlinanSiparisler",
        "RaporEnCokSatilanStoklar", "ParvenorVer", "CariDurumVer"};
    return reads.contains(method);
}

// The HTTP library's daemon and what it needs of us: the requests in
// flight on the pool (the daemon must not stop under them) and, per
// connection, when its current header began, for the header deadline the
// library does not keep itself.
struct HttpServer::Impl {
    HttpServer *server = nullptr;
    MHD_Daemon *daemon = nullptr;

    // One per request, created in onUri and deleted in onCompleted. The flags move in order:
    // headerSeen on the first call, started when the job is handed to the pool, and done when the
    // reply is ready to send.
    struct Request {
        QByteArray target;  // as sent, escapes and query included
        QByteArray body;
        bool headerSeen = false;
        bool tooLarge = false;
        bool started = false;
        bool done = false;
        HttpReply reply;
    };

    // headerSince may lie in the future: onCompleted adds the idle time so a kept-alive connection
    // is not swept while it waits.
    struct Peer {
        int fd = -1;
        qint64 headerSince = 0;  // 0: no header being read
    };
    // Guards peers, which the daemon thread (connection notices, completion, header done) and the
    // Qt timer thread (sweep) both touch.
    std::mutex peersMutex;
    std::unordered_map<MHD_Connection *, Peer> peers;

    // jobs counts pool tasks that have not yet resumed their connection; close waits on jobsDone
    // until it reaches zero.
    std::mutex jobsMutex;
    std::condition_variable jobsDone;
    int jobs = 0;

    // Called once the whole header has arrived, so the connection no longer counts against the
    // header deadline.
    void headerDone(MHD_Connection *c)
    {
        std::lock_guard lock(peersMutex);
        if (auto it = peers.find(c); it != peers.end())
            it->second.headerSince = 0;
    }

    // Hangs up on connections whose header is late; the library sees the
    // socket end and cleans up as for any peer that left.
    void sweep(int deadlineMs)
    {
        // With idleTimeoutSeconds 30 and headerDeadlineSeconds 10, a request finished at t=0 sets
        // headerSince to t=30000, so now minus headerSince stays negative and the connection is
        // swept only after t=40000.
        const qint64 now = nowMs();
        std::lock_guard lock(peersMutex);
        for (auto &[c, p] : peers) {
            if (p.headerSince != 0 && now - p.headerSince > deadlineMs && p.fd >= 0) {
                ::shutdown(p.fd, SHUT_RDWR);
                // Cleared so the same connection is not shut again on every tick.
                p.headerSince = 0;
            }
        }
    }

    // The URI log callback gets the URI before any unescaping, and its return value becomes the
    // per-request pointer that onRequest receives in reqCls.
    static void *onUri(void *cls, const char *uri, MHD_Connection *)
    {
        Q_UNUSED(cls);
        auto *r = new Request;
        r->target = QByteArray(uri);
        return r;
    }

    // Returning the unchanged length leaves percent escapes in place; handle decodes them itself
    // through QUrl.
    static size_t keepEscapes(void *, MHD_Connection *, char *s) { return strlen(s); }

    // A start notice records the socket and starts the header clock; any other notice means the
    // connection closed and drops its entry. A missing fd is stored as -1, which sweep skips.
    static void onConnection(void *cls, MHD_Connection *c, void **, MHD_ConnectionNotificationCode code)
    {
        auto *self = static_cast<Impl *>(cls);
        std::lock_guard lock(self->peersMutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            self->peers[c] = Peer{info ? info->connect_fd : -1, nowMs()};
        } else {
            self->peers.erase(c);
        }
    }

    // Frees the request whatever the termination code, and clears the pointer so a later call
    // cannot reuse it.
    static void onCompleted(void *cls, MHD_Connection *c, void **reqCls, MHD_RequestTerminationCode)
    {
        auto *self = static_cast<Impl *>(cls);
        delete static_cast<Request *>(*reqCls);
        *reqCls = nullptr;
        // A kept-alive connection may wait its idle time for the next
        // request, then has the header deadline for its header.
        std::lock_guard lock(self->peersMutex);
        if (auto it = self->peers.find(c); it != self->peers.end())
            it->second.headerSince = nowMs() + qint64(self->server->m_limits.idleTimeoutSeconds) * 1000;
    }

    // MUST_COPY lets the library keep its own copy of the body, so the reply may be freed once
    // this returns. Destroying the response after queueing only releases this reference.
    static MHD_Result send(MHD_Connection *c, const HttpReply &r)
    {
        MHD_Response *resp = MHD_create_response_from_buffer(size_t(r.body.size()), const_cast<char *>(r.body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!resp)
            return MHD_NO;
        MHD_add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.constData());
        if (!r.wwwAuthenticate.isEmpty())
            MHD_add_response_header(resp, MHD_HTTP_HEADER_WWW_AUTHENTICATE, r.wwwAuthenticate.constData());
        const MHD_Result ok = MHD_queue_response(c, unsigned(r.status), resp);
        MHD_destroy_response(resp);
        return ok;
    }

    static bool fromLoopback(MHD_Connection *c)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (!info || !info->client_addr)
            return false;
        const sockaddr *a = info->client_addr;
        if (a->sa_family == AF_INET)
            return (ntohl(reinterpret_cast<const sockaddr_in *>(a)->sin_addr.s_addr) >> 24) == 127;
        if (a->sa_family == AF_INET6) {
            const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr;
            if (IN6_IS_ADDR_LOOPBACK(&v6))
                return true;
            return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
        }
        return false;
    }

    // The library calls this once when the header is complete, once for each body chunk
    // (uploadSize nonzero), once more when the body is done, and again after a resume; each branch
    // below handles one of these calls.
    static MHD_Result onRequest(void *cls, MHD_Connection *c, const char *, const char *method, const char *,
                                const char *uploadData, size_t *uploadSize, void **reqCls)
    {
        auto *self = static_cast<Impl *>(cls);
        auto *r = static_cast<Request *>(*reqCls);
        if (!r) {  // no URI seen: cannot happen, but answer rather than crash
            r = new Request;
            *reqCls = r;
        }
        if (!r->headerSeen) {
            // First call: the header is whole; the body, if any, follows.
            r->headerSeen = true;
            self->headerDone(c);
            return MHD_YES;
        }
        // Each chunk is appended only while the total stays within maxBody. With maxBody 1000 and
        // 900 bytes held, a 200-byte chunk sets tooLarge and is dropped. Every chunk is still
        // marked consumed, so the library reads the rest and the 413 goes out only after the body
        // ends.
        if (*uploadSize != 0) {
            if (!r->tooLarge && r->body.size() + qint64(*uploadSize) <= self->server->m_limits.maxBody)
                r->body.append(uploadData, qsizetype(*uploadSize));
            else
                r->tooLarge = true;
            *uploadSize = 0;
            return MHD_YES;
        }
        // The pool job sets done before it resumes the connection, so the call after the resume
        // sends the stored reply.
        if (r->done)
            return send(c, r->reply);
        // Handed over but not finished yet: nothing to send.
        if (r->started)
            return MHD_YES;
        if (r->tooLarge) {
            HttpReply tooLarge;
            tooLarge.status = 413;
            tooLarge.body = "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Hata</title></head>"
                            "<body><p>İstek çok büyük</p></body></html>";
            return send(c, tooLarge);
        }
        r->started = true;
        // The method and Authorization header are copied now, because the job reads them on
        // another thread after this call has returned. A missing header becomes an empty array.
        const QByteArray verb(method);
        const QByteArray authorization(MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION));
        const bool local = fromLoopback(c);
        {
            std::lock_guard lock(self->jobsMutex);
            // Counted before the job exists, so close cannot see zero while a job is about to
            // start.
            ++self->jobs;
        }
        // Suspended before the job starts, so the job's resume can never come before the suspend.
        MHD_suspend_connection(c);
        HttpServer *server = self->server;
        server->m_pool.start([self, server, c, r, verb, authorization, local] {
            // A throwing handler still answers, with a 500 carrying the exception text.
            try {
                r->reply = server->handle(verb, r->target, r->body, authorization, local);
            } catch (const std::exception &e) {
                r->reply = HttpReply{500, "text/plain; charset=utf-8", QByteArray(e.what()), {}};
            }
            r->done = true;
            MHD_resume_connection(c);
            {
                std::lock_guard lock(self->jobsMutex);
                --self->jobs;
            }
            self->jobsDone.notify_all();
        });
        return MHD_YES;
    }
};

// The sweep ticks every 500 ms. It checks m_impl because a daemon exists only between a successful
// listen and close.
HttpServer::HttpServer(ServerMethods &methods, Repository &repo, QThreadPool &pool, QString downloadFolder, QObject *parent)
    : QObject(parent), m_methods(methods), m_repo(repo), m_pool(pool), m_downloads(std::move(downloadFolder))
{
    m_sweep.setInterval(500);
    connect(&m_sweep, &QTimer::timeout, this, [this] {
        if (m_impl)
            m_impl->sweep(m_limits.headerDeadlineSeconds * 1000);
    });
}

HttpServer::~HttpServer() { close(); }

bool HttpServer::listen(quint16 port, const QHostAddress &address)
{
    // A second listen first stops the daemon already running.
    close();
    auto impl = std::make_unique<Impl>();
    impl->server = this;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr *bindTo = nullptr;
    // A wildcard address gives a dual-stack socket on the port with no bind address. Otherwise a
    // sockaddr is built for the exact IPv4 or IPv6 address, in network byte order.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv6) {
        flags |= MHD_USE_DUAL_STACK;
    } else if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        bindTo = reinterpret_cast<const sockaddr *>(&v4);
    } else {
        flags |= MHD_USE_IPv6;
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        memcpy(&v6.sin6_addr, &a, sizeof a);
        bindTo = reinterpret_cast<const sockaddr *>(&v6);
    }
    // Limits are clamped before use: a connection limit or timeout of 0 becomes 1, and a memory
    // limit below 4096 becomes 4096. Every callback gets the Impl as its context. With no bind
    // address, the bind entry is itself END, so the list ends there.
    MHD_OptionItem opts[] = {
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(std::max(1, m_limits.maxConnections)), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(std::max(1, m_limits.idleTimeoutSeconds)), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(std::max(4096, m_limits.headerLimitBytes)), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Impl::onUri), impl.get()},
        {MHD_OPTION_UNESCAPE_CALLBACK, intptr_t(&Impl::keepEscapes), impl.get()},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Impl::onConnection), impl.get()},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Impl::onCompleted), impl.get()},
        {bindTo ? MHD_OPTION_SOCK_ADDR : MHD_OPTION_END, 0, const_cast<sockaddr *>(bindTo)},
        {MHD_OPTION_END, 0, nullptr},
    };
    impl->daemon = MHD_start_daemon(flags, port, nullptr, nullptr, &Impl::onRequest, impl.get(), MHD_OPTION_ARRAY, opts, MHD_OPTION_END);
    if (!impl->daemon && (flags & MHD_USE_DUAL_STACK) == MHD_USE_DUAL_STACK) {
        // A machine without IPv6: every IPv4 address then.
        flags &= ~unsigned(MHD_USE_DUAL_STACK);
        impl->daemon = MHD_start_daemon(flags, port, nullptr, nullptr, &Impl::onRequest, impl.get(), MHD_OPTION_ARRAY, opts, MHD_OPTION_END);
    }
    if (!impl->daemon)
        return false;
    // Reads back the port actually bound, which matters when port 0 let the system choose one.
    const MHD_DaemonInfo *info = MHD_get_daemon_info(impl->daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    // Stored only on success, so m_impl never holds an Impl without a daemon.
    m_impl = std::move(impl);
    m_sweep.start();
    return true;
}

// The order matters: stop accepting, wait until the pool has resumed every suspended connection,
// then stop the daemon and free the Impl that its callbacks point to.
void HttpServer::close()
{
    m_sweep.stop();
    if (!m_impl)
        return;
    // No new connections; the requests on the pool come back before the
    // daemon (which must not stop under a suspended connection) goes.
    MHD_quiesce_daemon(m_impl->daemon);
    {
        std::unique_lock lock(m_impl->jobsMutex);
        m_impl->jobsDone.wait(lock, [this] { return m_impl->jobs == 0; });
    }
    MHD_stop_daemon(m_impl->daemon);
    m_impl.reset();
}

// Invalid base64 aborts the decode. The result then has no colon and is refused, as is an empty
// user name (colon at 0). The first row whose ADI equals the user decides alone: it must have
// AKTIF equal to 1 and a SIFRE equal to the given password, and any later row with the same name
// is never consulted.
bool HttpServer::authorized(const QByteArray &authorization)
{
    if (!authorization.startsWith("Basic "))
        return false;
    const QByteArray pair = QByteArray::fromBase64(authorization.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = pair.indexOf(':');
    if (colon <= 0)
        return false;
    const QString user = QString::fromUtf8(pair.left(colon));
    const QString password = QString::fromUtf8(pair.mid(colon + 1));
    Table users = m_repo.identity.users();
    for (users->first(); !users->eof(); users->next()) {
        if (users->fieldByName(QStringLiteral("ADI"))->asString() == user)
            return users->fieldByName(QStringLiteral("AKTIF"))->value().toInt() == 1
                && users->fieldByName(QStringLiteral("SIFRE"))->asString() == password;
    }
    return false;
}

// Runs on pool threads; the checks below return early in the order written.
HttpReply HttpServer::handle(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                             const QByteArray &authorization, bool local)
{
    if (method != "GET" && method != "POST")
        return html(405, QStringLiteral("Hata"), QStringLiteral("<p>Desteklenmeyen istek</p>"));
    const QUrl url(QString::fromUtf8(target));
    const QString path = url.path();
    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        return html(200, QStringLiteral("VARO Otomotiv"),
                    QStringLiteral("<h1>VARO Otomotiv Yedek Parça</h1><p>Bayilerimiz için çevrim içi sipariş sistemi.</p>"
                                   "<p><a href=\"/program/DVVaroOtomotivSetup.exe\">Sipariş programını indir</a></p>"));
    }
    if (path.startsWith(QLatin1String("/program/"))) {
        // The part after "/program/" (9 characters), refused if it is empty or could step into or
        // out of a folder.
        const QString name = path.mid(9);
        // Only plain file names from the operator's folder; no way out of it.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")) || m_downloads.isEmpty())
            return html(404, QStringLiteral("Bulunamadı"), QStringLiteral("<p>Dosya bulunamadı</p>"));
        QFile f(QDir(m_downloads).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return html(404, QStringLiteral("Bulunamadı"), QStringLiteral("<p>Dosya bulunamadı</p>"));
        HttpReply r;
        r.contentType = "application/octet-stream";
        r.body = f.readAll();
        return r;
    }
    // Query values are fully decoded here and escaped inside cardPageHtml.
    if (path == QLatin1String("/zafirkart.html")) {
        const QUrlQuery q(url);
        auto v = [&](const char *k) { return q.queryItemValue(QString::fromLatin1(k), QUrl::FullyDecoded); };
        HttpReply r;
        r.body = cardPageHtml(v("carino"), v("sube"), v("firmasi"), v("bakiye"));
        return r;
    }
    const QString rest = QStringLiteral("/datasnap/rest/TServerMethods1/");
    if (path.startsWith(rest)) {
        // /datasnap/rest/TServerMethods1/Method/arg0/arg1... or a POSTed JSON array.
        QStringList parts = path.mid(rest.size()).split(QLatin1Char('/'));
        const QString name = parts.takeFirst();
        // Refused before any credentials are checked, so a remote peer gets 403 even with a valid
        // password.
        if (!local && !m_limits.restFromAnywhere)
            return json(403, {{QStringLiteral("error"), QStringLiteral("Metot arayüzü yalnız sunucunun kendi makinesinden kullanılabilir")}});
        if (!authorized(authorization)) {
            HttpReply r = json(401, {{QStringLiteral("error"), QStringLiteral("Kullanıcı adı ve şifre gerekli")}});
            r.wwwAuthenticate = "Basic realm=\"varo\", charset=\"UTF-8\"";
            return r;
        }
        // A GET of a known method outside the read-only set gets 405. An unknown method passes
        // this check and ends in the 404 below, after its parameters are parsed.
        if (method != "POST" && ServerMethods::hasMethod(name) && !readOnlyMethod(name))
            return json(405, {{QStringLiteral("error"), QStringLiteral("%1 veri değiştirir; yalnız POST ile çağrılır").arg(name)}});
        QJsonArray params;
        // A POSTed JSON array replaces the path arguments entirely; otherwise each path segment
        // becomes one parameter.
        if (method == "POST" && !body.isEmpty()) {
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
            if (err.error != QJsonParseError::NoError || !doc.isArray())
                return json(400, {{QStringLiteral("error"), QStringLiteral("Gövde bir JSON dizisi olmalı")}});
            params = doc.array();
        } else {
            for (const QString &p : parts) {
                const QString dec = QUrl::fromPercentEncoding(p.toUtf8());
                // A segment that starts with '{' is parsed as a JSON object; text that is not
                // valid JSON yields an empty object.
                if (dec.startsWith(QLatin1Char('{'))) {
                    params.append(QJsonDocument::fromJson(dec.toUtf8()).object());
                    continue;
                }
                bool ok = false;
                // Any segment that reads as a number is sent as a number: "/StokAra/abc/12" gives
                // ["abc", 12], and "007" arrives as 7.
                const double d = dec.toDouble(&ok);
                params.append(ok ? QJsonValue(d) : QJsonValue(dec));
            }
        }
        if (!ServerMethods::hasMethod(name))
            return json(404, {{QStringLiteral("error"), QStringLiteral("Bilinmeyen metot: ") + name}});
        try {
            // An exception thrown by the method becomes a 400 carrying its message.
            return json(200, m_methods.call(name, params));
        } catch (const std::exception &e) {
            return json(400, {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        }
    }
    return html(404, QStringLiteral("Bulunamadı"), QStringLiteral("<p>Sayfa bulunamadı</p>"));
}

}  // namespace varo::orderserver
