// The frame reader and the request parser against any bytes arriving on a
// connection: the bytes go through a stream socket into the reader, each
// frame it yields is read as a request the way the server reads one (a JSON
// object; the method named; the values, session records among them; texts
// handed back), and as a reply the way the method client splits one without
// a document.
#include "protocol/catalogue.h"
#include "protocol/frame.h"
#include "protocol/methodserver.h"
#include "protocol/tablecodec.h"
#include "protocol/transferobjects.h"
#include "protocol/wiresocket.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// -max_len of the runs (./varo).
constexpr qint64 kMaxInput = 65536;

// A text a method hands back is written from the request's own storage;
// the reply must be the bytes the decoded text makes.
void answerTextsBack(const QJsonArray &values)
{
    static const varo::MethodInfo *const echo = varo::findMethod(QStringLiteral("TServerMethods1.EchoString"));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values.at(i).isString())
            continue;
        varo::MethodAnswer passed;
        passed.result = values.at(i);
        passed.passedBack = int(i);
        QByteArray got;
        varo::appendExecuteReply(got, *echo, passed, varo::TableForm::Frame, values);
        varo::MethodAnswer copied;
        copied.result = values.at(i).toString();
        QByteArray want;
        varo::appendExecuteReply(want, *echo, copied, varo::TableForm::Frame);
        if (got != want) {
            fprintf(stderr, "handed-back text differs: %s\n", got.toHex().constData());
            std::abort();
        }
    }
}

void readRequest(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        varo::findMethod(o.value(QStringLiteral("prepare")).toString());
        const QJsonArray values = o.value(QStringLiteral("values")).toArray();
        for (const QJsonValue v : values)
            if (v.isObject()) {
                try {
                    TSonucBilgisi::fromJson(v.toObject());
                } catch (const varo::MarshalError &) {
                }
            }
        answerTextsBack(values);
    }
    // The client's way: slices of the top-level object and its values.
    try {
        for (const auto &[name, slice] : varo::jsonObjectMembers(body)) {
            if (name != QLatin1String("values"))
                continue;
            for (QByteArrayView element : varo::jsonArrayElements(slice))
                varo::parseJsonValue(element);
        }
    } catch (const std::exception &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One socket object for every input, on a fresh connected pair each
    // time (the reader sees a stream socket as from the network, without a
    // TCP handshake per input); its read buffer is made once, as a client
    // reusing it would have it.
    static varo::WireSocket socket;
    QString error;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    const int peer = pair[1];
    // The inputs are kept below the socket's buffer (-max_len), so this
    // write does not wait for the reader.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(peer, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::shutdown(peer, SHUT_WR);
    socket.adopt(pair[0]);
    // A frame longer than the whole input can never be completed, so the
    // bound need not be larger than the input can be: lengths beyond it take
    // the same refusal, and a claimed length costs no megabyte per input.
    while (auto body = varo::readFrameBytes(socket, 2000, kMaxInput, &error))
        readRequest(*body);
    ::close(peer);
    socket.close();
    return 0;
}
