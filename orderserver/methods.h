#pragma once

#include "orderserver/repository.h"
#include "protocol/methodserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <unordered_map>

namespace varo::orderserver {

using varo::MethodAnswer;

class Args;
struct Dispatch;

// The server methods in JSON form: positional input values in, the result and
// the out parameters back. This is what the web mirror serves and what the
// binary wire handlers call, so both answer alike.
//
// Answer shape: {"result": value, "out": {"name": value, ...}}.
// Tables: {"columns": [{"name", "type": code}], "data": [[column 0 values], ...]}.
// Streams: {"size": n, "base64": "..."}.
// Objects: {"type": "unit.Class", "fields": {"FName": value, ...}}; lists of
// objects: {"type": "unit.List", "items": [object, ...]}.
class ServerMethods {
public:
    explicit ServerMethods(Repository &repo) : m_repo(repo) {}

    // Throws RequestError for an unknown method or bad arguments (a value of
    // the wrong kind names the argument), DbError on storage failures.
    QJsonObject call(const QString &method, const QJsonArray &params);
    // The same answer with a table result kept as its data set, for the wire.
    varo::MethodAnswer run(const QString &method, const QJsonArray &params);
    // The same, acting only as `caller` may: every account a method names,
    // as a number or in a session record, must be one the caller's user may
    // act for, and the session record's user, type and account come from the
    // server's records, not from the caller (RequestError otherwise). A
    // caller that proved nothing acts for no account.
    varo::MethodAnswer run(const QString &method, const QJsonArray &params, const Caller &caller);
    // For the wire: the caller comes from the connection's handshake, checked
    // on its first call and kept for the connection's life.
    varo::MethodAnswer run(const QString &method, const QJsonArray &params, varo::Peer &peer);

    static QStringList methodNames();  // methods.def's, in its order
    static bool hasMethod(const QString &method);

    // Null or an absent record is the default session; a field of the wrong
    // JSON kind is a RequestError naming the field.
    static Session sessionFromJson(const QJsonValue &v);
    static QJsonObject sessionToJson(const Session &s);
    static QJsonObject tableToJson(const varo::DataSet &t);

private:
    friend struct Dispatch;
    varo::MethodAnswer dispatch(const QString &method, const QJsonArray &params, const Caller *caller);
    std::shared_ptr<const Caller> callerFor(const QJsonObject &login);

    // Checked credentials, for a moment: the client opens a connection per
    // call, and checking each against the database costs about a fifth of a
    // small call. A changed password or a disabled user counts after at most
    // kCallerTtl.
    static constexpr std::chrono::seconds kCallerTtl{2};
    struct KnownCaller {
        std::shared_ptr<const Caller> caller;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex m_callersMutex;
    std::unordered_map<std::string, KnownCaller> m_callers;

    // One handler per line of methods.def, named as the method. A line without
    // its handler fails the link, a handler without its line fails the build.
#define VARO_METHOD(name, params, result) MethodAnswer name(const Args &a);
#include "protocol/methods.def"
#undef VARO_METHOD

    Repository &m_repo;
};

}  // namespace varo::orderserver
