#pragma once

#include "catalogue.h"
#include "dataset.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace varo {

// What a method answered: its result and out parameters as JSON values, or a
// table result kept as columns, written onto the wire straight from them.
struct MethodAnswer {
    QJsonValue result;
    QJsonObject out;                 // out parameter name -> value
    std::unique_ptr<DataSet> table;  // when set, the result
    // The position of the call's own value that the result is, unchanged (a
    // method that hands a text back): the reply then writes it from the
    // request as it came, without decoding a long text to UTF-16 on the way.
    int passedBack = -1;
};

// What a connection said about itself in its handshake (the "login" member:
// computer identifier, user name, password), and what the application made of
// it, worked out on the connection's first call and kept for its life.
struct Peer {
    QJsonObject login;
    std::shared_ptr<const void> identity;
};

// Serves the method protocol: handshake, prepare, execute (see
// docs/protocol.md). Sockets are read and written as they become ready on a
// few I/O threads, so an idle or slow peer costs a descriptor and a few
// hundred bytes and never a worker; only a complete execute request goes to
// the worker pool. A connection silent for longer than the idle timeout, or
// whose request is not whole within the request deadline, is answered an
// error and dropped. Above the connection cap a newcomer gets an error
// answer and is hung up on.
//
// Requests of one connection are answered strictly in order, one at a time:
// the next request is taken up only when the previous answer is built, and
// not at all while more than a small amount of answers waits for the peer to
// read it. A peer that pipelines requests and never reads thus stops being
// read, rather than making the server hold every answer.
//
// The handler receives the method name without prefix and one value per
// parameter position (out parameters null) and answers
// {"result": value, "out": {"<param name>": value, ...}} or a MethodAnswer;
// it throws std::exception to fail the call with the exception's text.
class MethodServer : public QTcpServer {
    Q_OBJECT
public:
    using Handler = std::function<QJsonObject(const QString &method, const QJsonArray &params)>;
    using AnswerHandler = std::function<MethodAnswer(const QString &method, const QJsonArray &params)>;
    // Also sees who the connection is (see Peer).
    using PeerHandler = std::function<MethodAnswer(const QString &method, const QJsonArray &params, Peer &peer)>;

    MethodServer(Handler handler, QThreadPool *pool, QObject *parent = nullptr);
    MethodServer(AnswerHandler handler, QThreadPool *pool, QObject *parent = nullptr);
    MethodServer(PeerHandler handler, QThreadPool *pool, QObject *parent = nullptr);
    ~MethodServer() override;

    // Hide QTcpServer's: once listening, the I/O threads take new
    // connections off the socket themselves, one thread hop fewer per call.
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    void close();

    void setMaxFrame(qint64 bytes);
    // Longest silence of a peer, also in the middle of a request.
    void setIdleTimeout(int ms);
    // Longest time from a request's first byte to its last.
    void setRequestDeadline(int ms);
    // Connections open at once; by default as many as the descriptor limit
    // leaves room for.
    void setMaxConnections(int n);
    // Threads that read and write the sockets; takes effect before the first
    // connection.
    void setIoThreads(int n);

    int openConnections() const;

    struct Core;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void startIo();

    std::shared_ptr<Core> m_core;
    std::vector<QObject *> m_loops;
    std::vector<class QThread *> m_threads;
    int m_ioThreads = 2;
    unsigned m_next = 0;
};

// Turns a handler's answer into the positional values of an execute reply:
// out parameters at their positions, the result after the last parameter.
QJsonArray positionalAnswer(const MethodInfo &method, const QJsonObject &answer);

// How table results travel, as the client asked in its handshake: inside the
// reply's JSON, or as an attachment frame of their own, which the client
// decodes without first scanning past the table.
enum class TableForm { Inline, Frame };

// Appends the frames of an execute reply for `answer` to `out`: the reply
// {"values": [...]}, then the attachment frames. A stream result always
// travels as an attachment, a table result as `form` says. `request` is the
// call's values, for an answer that passes one of them back.
void appendExecuteReply(QByteArray &out, const MethodInfo &method, MethodAnswer &answer, TableForm form,
                        const QJsonArray &request = {});

}  // namespace varo
