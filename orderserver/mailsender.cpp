/*
 * Reads the SMTP relay settings from options or the environment and sends mail through libcurl.
 * sendMail checks both addresses and builds the message text with dataOf. readUpload feeds that
 * text to libcurl, and keepRefusal saves the relay's first refusal line for the error text.
 * sendOutbox takes pending rows from the repository, sends each one, and marks it sent only after
 * the relay accepted it.
 */
#include "orderserver/mailsender.h"

#include "orderserver/repository.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace varo::orderserver {

SmtpConfig SmtpConfig::fromArguments(const QStringList &args)
{
    // The argument after the option wins. An option given as the last argument, with no value
    // after it, falls back to the environment variable.
    auto value = [&](const char *option, const char *env) {
        const int i = args.indexOf(QString::fromLatin1(option));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : qEnvironmentVariable(env);
    };
    SmtpConfig c;
    c.host = value("--smtp-host", "VARO_SMTP_HOST");
    const QString port = value("--smtp-port", "VARO_SMTP_PORT");
    // toUInt yields 0 for text that is not a number.
    if (!port.isEmpty())
        c.port = quint16(port.toUInt());
    c.from = value("--smtp-from", "VARO_SMTP_FROM");
    c.to = value("--smtp-to", "VARO_SMTP_TO");
    c.user = value("--smtp-user", "VARO_SMTP_USER");
    c.caFile = value("--smtp-ca-file", "VARO_SMTP_CA_FILE");
    const QString security = value("--smtp-security", "VARO_SMTP_SECURITY").toLower();
    if (security.isEmpty() || security == u"auto")
        c.security = Security::Auto;
    else if (security == u"starttls")
        c.security = Security::StartTls;
    else if (security == u"tls")
        c.security = Security::Tls;
    else if (security == u"none")
        c.security = Security::None;
    else
        throw std::runtime_error("--smtp-security: auto, starttls, tls or none");
    c.password = qEnvironmentVariable("VARO_SMTP_PASSWORD");
    const int i = args.indexOf(QStringLiteral("--smtp-password-file"));
    if (i >= 0 && i + 1 < args.size()) {
        QFile f(args[i + 1]);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("--smtp-password-file: cannot read " + args[i + 1].toStdString());
        // The file overrides VARO_SMTP_PASSWORD. Only its first line is used, with surrounding
        // whitespace trimmed.
        c.password = QString::fromUtf8(f.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    return c;
}

namespace {

// An address goes into the envelope and the headers verbatim: nothing that
// could end a line or a command may be in it.
bool plainAddress(const QString &a)
{
    // Only printable ASCII other than space and angle brackets is accepted, at most 254
    // characters, so CR, LF and non-ASCII are all refused.
    if (a.isEmpty() || a.size() > 254)
        return false;
    for (QChar c : a)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e || c == u'<' || c == u'>')
            return false;
    return true;
}

QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    // Any character outside printable ASCII, including a tab, makes the whole subject one base64
    // encoded-word.
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The message as DATA carries it: headers, then the body with CRLF line ends.
QByteArray dataOf(const QString &from, const QString &to, const QString &subject, const QString &body)
{
    QByteArray out;
    // The C locale keeps day and month names in English whatever the system locale is.
    const QLocale c = QLocale::c();
    out += "From: <" + from.toLatin1() + ">\r\n";
    out += "To: <" + to.toLatin1() + ">\r\n";
    QString subjectLine = subject;
    // CR and LF become spaces so the subject cannot start a header of its own.
    subjectLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "Subject: " + encodedWord(subjectLine) + "\r\n";
    out += "Date: " + c.toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@varo-orderserver>\r\n";
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    QString text = body;
    // Line ends are first unified to LF, and each line is then written with CRLF. Example:
    // "a\r\nb\rc" becomes the three lines a, b and c.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // libcurl doubles a dot at the start of a line and adds the end mark.
    for (const QString &line : text.split(QLatin1Char('\n')))
        out += line.toUtf8() + "\r\n";
    return out;
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // Copies what remains, up to the buffer's size. Returning 0 once everything is sent tells
    // libcurl the upload is over.
    const size_t n = std::min(size * count, size_t(u->data.size() - u->pos));
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// The relay's first refusal, for the error text: "554 go away" says more
// than libcurl's summary of it (and the goodbye after it says nothing).
int keepRefusal(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *refusal = static_cast<QByteArray *>(user);
    // Only lines the relay sent are looked at, and only until one refusal has been kept.
    if (type != CURLINFO_HEADER_IN || !refusal->isEmpty())
        return 0;
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    // Codes of 400 and above count as refusals. A continuation line "554-go away" is kept as "554
    // go away".
    if (line.size() >= 3 && line.left(3).toInt() >= 400)
        *refusal = line.size() >= 4 && line[3] == '-' ? line.left(3) + ' ' + line.mid(4) : line;
    return 0;
}

}  // namespace

bool sendMail(const SmtpConfig &config, const QString &subject, const QString &body, QString *error)
{
    QString dummy;
    // A null error pointer is allowed; the text then goes to a local that is thrown away.
    if (!error)
        error = &dummy;
    const QString to = config.to.isEmpty() ? config.from : config.to;
    if (!plainAddress(config.from) || !plainAddress(to)) {
        *error = QStringLiteral("SMTP: geçersiz adres");
        return false;
    }
    static std::once_flag curlReady;
    // libcurl's global setup runs once per process, however many threads send.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl) {
        *error = QStringLiteral("SMTP: libcurl başlatılamadı");
        return false;
    }
    const bool tls = config.security == SmtpConfig::Security::Tls;
    QString host = config.host;
    // A bare IPv6 literal is bracketed for the URL: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The path of the URL is the name the server is greeted with.
    const QByteArray url = QStringLiteral("%1://%2:%3/%4")
                               .arg(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
                               .arg(config.port)
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(config.heloName)))
                               .toUtf8();
    const QByteArray from = '<' + config.from.toLatin1() + '>';
    const QByteArray rcpt = '<' + to.toLatin1() + '>';
    const QByteArray user = config.user.toUtf8(), password = config.password.toUtf8(), ca = QFile::encodeName(config.caFile);
    Upload upload{dataOf(config.from, to, subject, body)};
    QByteArray refusal;
    char curlError[CURL_ERROR_SIZE] = {};
    // The recipient list has one entry, freed only after the handle is cleaned up.
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // The size is given up front, taken from the message as built.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(config.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(config.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // runs on a worker thread
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // for the relay's answers only
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, keepRefusal);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &refusal);
    switch (config.security) {
    case SmtpConfig::Security::Auto:
        // Auto tries TLS and falls back to plain, unless a password is set; then TLS is required.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(password.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        break;
    case SmtpConfig::Security::StartTls:
    case SmtpConfig::Security::Tls:
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    case SmtpConfig::Security::None:
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    }
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    // Without a user name, no login is attempted even if a password is set.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_SASL_IR, 1L);  // the login in the AUTH line: one round trip
    }

    const CURLcode rc = curl_easy_perform(curl);
    // Closing the connection says QUIT; the message is taken either way.
    curl_easy_cleanup(curl);
    curl_slist_free_all(recipients);
    if (rc == CURLE_OK) {
        error->clear();
        return true;
    }
    // The relay's own refusal is preferred, then libcurl's detailed error, then its generic text
    // for the code.
    if (!refusal.isEmpty())
        *error = QStringLiteral("SMTP: ") + QString::fromUtf8(refusal);
    else
        *error = QStringLiteral("SMTP: ") + QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(rc));
    return false;
}

int sendOutbox(Repository &repo, const SmtpConfig &config, QString *error, int limit)
{
    // Without a host and sender the outbox is not read at all.
    if (!config.enabled())
        return 0;
    int sent = 0;
    for (const OutboxMail &m : repo.site.pendingMail(limit)) {
        // The computer id and time head the body, followed by the stored text.
        const QString body = QStringLiteral("Bilgisayar: %1\nZaman: %2\n\n%3").arg(m.bilgisayarid, m.zaman, m.govde);
        // On failure the loop stops. That mail stays unmarked and is retried next round; the ones
        // before it are already marked sent.
        if (!sendMail(config, m.baslik, body, error))
            break;
        repo.site.markMailSent(m.sirano);
        ++sent;
    }
    return sent;
}

}  // namespace varo::orderserver
