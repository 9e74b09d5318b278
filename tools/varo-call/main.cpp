// varo-call: calls one method of an order server and prints what it answered
// as JSON. For administrators and for scripts that check a running server.
#include "protocol/catalogue.h"
#include "server/connection.h"
#include "server/methodclientbase.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Printed to standard output for --help and to standard error when no method name is given.
const char *const kUsage = R"(usage: varo-call [--host H] [--port P] [--stream-out FILE]
                 [--computer-id ID --user NAME --password PASSWORD] METHOD [ARG...]
The login options act as that user on that registered computer; without them
a strict server lets the call act for no account (VARO_CALL_COMPUTER_ID,
VARO_CALL_USER, VARO_CALL_PASSWORD serve as well).
Arguments are given in parameter order, out parameters skipped. Text as it
is, numbers as numbers, objects as JSON ({"type": "baglantiu.TSonucBilgisi",
"fields": {...}}) or "null". A stream result is written to FILE, or to
standard output when FILE is "-"; the JSON answer then shows its size.
)";

// Writes a "varo-call:"-prefixed line to standard error and returns the exit code: 2 for usage
// errors, 1 by default for failures during the call.
int fail(const QString &text, int code = 1)
{
    QTextStream(stderr) << "varo-call: " << text << Qt::endl;
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    varo::Connection conn;
    // Precedence: the portal defaults for host and port, then the environment for the login, then
    // command-line options over both.
    conn.HostName = varo::Connection::portalHost();
    conn.Port = varo::Connection::portalPort();
    conn.loginComputer = qEnvironmentVariable("VARO_CALL_COMPUTER_ID");
    conn.loginUser = qEnvironmentVariable("VARO_CALL_USER");
    conn.loginPassword = qEnvironmentVariable("VARO_CALL_PASSWORD");
    QString streamOut;
    // Options are read only before the method name: parsing stops at the first argument without
    // "--". Every option except --help consumes the next argument as its value.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--help")) {
            QTextStream(stdout) << kUsage;
            return 0;
        }
        if (args.isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(opt), 2);
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--host"))
            conn.HostName = value;
        else if (opt == QLatin1String("--port"))
            conn.Port = value;
        else if (opt == QLatin1String("--stream-out"))
            streamOut = value;
        else if (opt == QLatin1String("--computer-id"))
            conn.loginComputer = value;
        else if (opt == QLatin1String("--user"))
            conn.loginUser = value;
        else if (opt == QLatin1String("--password"))
            conn.loginPassword = value;
        else
            return fail(QStringLiteral("unknown option %1").arg(opt), 2);
    }
    if (args.isEmpty()) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    // findMethod returns a pointer into the catalogue, or null for an unknown name.
    const varo::MethodInfo *m = varo::findMethod(args.takeFirst());
    if (!m)
        return fail(QStringLiteral("no such method"), 2);
    QJsonArray in;
    for (const varo::MethodParam &p : m->params) {
        if (p.out || p.kind == u"C") {
            in.append(QJsonValue());
            continue;
        }
        if (args.isEmpty())
            return fail(QStringLiteral("missing argument %1").arg(p.name), 2);
        const QString a = args.takeFirst();
        if (p.kind == u"S") {
            in.append(a);
        } else if (p.kind == u"I" || p.kind == u"D") {
            bool ok = false;
            const double d = a.toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("%1 must be a number").arg(p.name), 2);
            in.append(d);
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(a.toUtf8());
            in.append(a == u"null" ? QJsonValue() : QJsonValue(doc.object()));
        }
    }
    if (!args.isEmpty())
        return fail(QStringLiteral("too many arguments"), 2);
    // The slot is the method's index in the catalogue, found by pointer difference; this only
    // works because m points into that same array.
    const int slot = int(m - varo::methodCatalogue().data());
    try {
        conn.Open();
        varo::MethodClientBase client(conn);
        // The answer holds one value per parameter, in parameter order, followed by the result at
        // index params.size().
        QJsonArray values = client.execute(slot, m->name, in);
        QJsonObject out;
        for (std::size_t i = 0; i < m->params.size(); ++i)
            if (m->params[i].out)
                out.insert(m->params[i].name, values.at(qsizetype(i)));
        QJsonValue result = values.at(qsizetype(m->params.size()));
        // A stream result (kind "T") arrives base64 in the "base64" field. With "-" the raw bytes
        // go to standard output and no JSON is printed. Otherwise they go to the file, and the
        // result becomes, for example, {"size": 3, "file": "x.bin"} for three bytes.
        if (m->result == u"T" && !streamOut.isEmpty()) {
            const QByteArray bytes = QByteArray::fromBase64(result.toObject().value(QStringLiteral("base64")).toString().toLatin1());
            if (streamOut == u"-") {
                fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                return 0;
            }
            QFile f(streamOut);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return fail(QStringLiteral("cannot write %1").arg(streamOut));
            result = QJsonObject{{QStringLiteral("size"), double(bytes.size())}, {QStringLiteral("file"), streamOut}};
        }
        QJsonObject answer{{QStringLiteral("result"), result}};
        // "out" appears only for methods that have out parameters.
        if (!out.isEmpty())
            answer.insert(QStringLiteral("out"), out);
        QTextStream(stdout) << QJsonDocument(answer).toJson(QJsonDocument::Indented);
        return 0;
    } catch (const std::exception &e) {
        // Failures from Open or execute end with exit code 1 and the exception's text.
        return fail(QString::fromUtf8(e.what()));
    }
}
