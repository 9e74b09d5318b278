// The frame reader and the request parser against any bytes arriving on a
// connection: the bytes go through a loopback socket into the reader, each
// frame it yields is read as a request the way the server reads one (a JSON
// object; the method named; the values, session records among them), and as
// a reply the way the method client splits one without a document.
#include "protocol/catalogue.h"
#include "protocol/frame.h"
#include "protocol/tablecodec.h"
#include "protocol/transferobjects.h"
#include "protocol/wiresocket.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_listen = -1;
quint16 g_port = 0;

void readRequest(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        varo::findMethod(o.value(QStringLiteral("prepare")).toString());
        for (const QJsonValue v : o.value(QStringLiteral("values")).toArray())
            if (v.isObject()) {
                try {
                    TSonucBilgisi::fromJson(v.toObject());
                } catch (const varo::MarshalError &) {
                }
            }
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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(g_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(g_listen, 16) != 0)
        std::abort();
    socklen_t len = sizeof a;
    ::getsockname(g_listen, reinterpret_cast<sockaddr *>(&a), &len);
    g_port = ntohs(a.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    varo::WireSocket socket;
    QString error;
    if (!socket.connectTo(QStringLiteral("127.0.0.1"), g_port, 2000, &error))
        std::abort();
    const int peer = ::accept(g_listen, nullptr, nullptr);
    if (peer < 0)
        std::abort();
    // The inputs are kept below the socket's buffer (-max_len), so this
    // write does not wait for the reader.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(peer, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::shutdown(peer, SHUT_WR);
    while (auto body = varo::readFrameBytes(socket, 2000, 1 << 20, &error))
        readRequest(*body);
    ::close(peer);
    return 0;
}
