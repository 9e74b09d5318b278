#pragma once

#include <QString>

namespace varo::orderserver {

class Repository;

// Where the requests in the outbox go: an SMTP relay, how to secure and log
// in to it, the sender address and the company's address that receives them.
struct SmtpConfig {
    // Auto: STARTTLS when the relay offers it, and required once a password
    // is set (a password never travels in the clear). StartTls: required.
    // Tls: TLS from the first byte (port 465). None: plain, for a relay on
    // this machine or the local network.
    enum class Security { Auto, StartTls, Tls, None };

    QString host;  // empty: no relay, requests stay in the outbox
    quint16 port = 25;
    QString from;
    QString to;  // empty: the sender address
    QString user;
    QString password;
    Security security = Security::Auto;
    QString caFile;  // extra certificate authorities; empty: the system's
    QString heloName = QStringLiteral("varo-orderserver");
    int timeoutMs = 15000;

    bool enabled() const { return !host.isEmpty() && !from.isEmpty(); }
    // From --smtp-host/--smtp-port/--smtp-from/--smtp-to/--smtp-user/
    // --smtp-security (auto, starttls, tls, none)/--smtp-ca-file, else from
    // VARO_SMTP_HOST/_PORT/_FROM/_TO/_USER/_SECURITY/_CA_FILE; the password
    // only from VARO_SMTP_PASSWORD or the file named by --smtp-password-file,
    // never from the command line, where every user of the machine sees it.
    // Throws std::runtime_error for an unknown security or an unreadable
    // password file.
    static SmtpConfig fromArguments(const QStringList &args);
};

// One message through the relay (libcurl's SMTP): EHLO (HELO when refused),
// STARTTLS and login as configured, MAIL FROM, RCPT TO, DATA, QUIT. The
// subject travels UTF-8 encoded, the body as UTF-8 text with CRLF line ends.
// Returns false and the relay's answer (or what failed) in `error` when any
// step is refused or times out.
bool sendMail(const SmtpConfig &config, const QString &subject, const QString &body, QString *error);

// Sends the requests still waiting in the outbox, oldest first, and marks
// each one sent once the relay took it. Stops at the first failure (the rest
// wait for the next round). Returns how many were sent.
int sendOutbox(Repository &repo, const SmtpConfig &config, QString *error, int limit = 100);

}  // namespace varo::orderserver
