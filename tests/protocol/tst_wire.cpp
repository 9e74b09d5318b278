/*
 * Tests a length-prefixed JSON request protocol end to end. MethodServer listeners run on a thread
 * of their own with a shared thread pool. On the test thread, Connection and TServerMethods1Client
 * call them while blocking. Raw QTcpSocket scripts send malformed frames, refused handshakes and
 * dropped connections to each side. The free function handle answers from its arguments, so a test
 * can see which value arrived at which position; a second server answers tables as DataSet
 * objects. initTestCase must bring both listeners up before any test opens a connection, and
 * cleanupTestCase deletes them on their own thread before that thread stops.
 */
#include "protocol/frame.h"
#include "protocol/wiresocket.h"
#include "protocol/methodserver.h"
#include "protocol/tablejson.h"
#include "server/servermethods1client.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <future>
#include <thread>

using namespace varo;

namespace {

// Wraps a handler's return value as {"result": ...}. The "out" member is added only when out
// values exist, so most methods reply with the result alone.
QJsonObject answer(const QJsonValue &result, const QJsonObject &out = {})
{
    QJsonObject o{{QStringLiteral("result"), result}};
    if (!out.isEmpty())
        o.insert(QStringLiteral("out"), out);
    return o;
}

// Encodes a byte stream as its byte count plus base64 text. Three bytes 00 ff 00, for example,
// give size 3 and four base64 characters.
QJsonObject streamOf(const QByteArray &b)
{
    return {{QStringLiteral("size"), double(b.size())}, {QStringLiteral("base64"), QString::fromLatin1(b.toBase64())}};
}

// Builds a seven-column table with one column per field type the tests check. Row r holds r+1, a
// text (null on row 1), 12.5*r, fixed currency and date numbers, true on even rows and 2^40. For
// rows = 3, FIYAT is 0, 12.5 and 25, which tablesKeepTypesAndNulls reads back as 25.0 at row 2.
std::unique_ptr<DataSet> sampleTable(int rows)
{
    auto t = std::make_unique<DataSet>();
    t->addField(QStringLiteral("SIRANO"), FieldType::Int32);
    t->addField(QStringLiteral("STOKADI"), FieldType::WideString);
    t->addField(QStringLiteral("FIYAT"), FieldType::Float);
    t->addField(QStringLiteral("TUTAR"), FieldType::Currency);
    t->addField(QStringLiteral("TARIH"), FieldType::DateTime);
    t->addField(QStringLiteral("SEC"), FieldType::Boolean);
    t->addField(QStringLiteral("BUYUK"), FieldType::Int64);
    t->open();
    for (int r = 0; r < rows; ++r) {
        t->appendRecord();
        t->field(0)->setValue(r + 1);
        // Row 1 is left null so nullness must survive the trip. The other rows carry a quote and a
        // tab, which the writer has to escape.
        t->field(1)->setValue(r == 1 ? QVariant() : QVariant(QStringLiteral("Şanzıman \"yağı\"\t%1").arg(r)));
        t->field(2)->setValue(12.5 * r);
        t->field(3)->setValue(1234.56);
        t->field(4)->setValue(46366.25);
        t->field(5)->setValue(r % 2 == 0);
        // 2^40 does not fit in 32 bits, so a narrowed Int64 column would change the value.
        t->field(6)->setValue(qint64(1) << 40);
    }
    return t;
}

// Compares the schema first, then every cell of every column. A failing QCOMPARE returns from this
// helper only, but QTest still records the failure for the calling test.
void compareTables(const DataSet &got, const DataSet &want)
{
    QCOMPARE(got.fieldCount(), want.fieldCount());
    QCOMPARE(got.recordCount(), want.recordCount());
    for (int c = 0; c < want.fieldCount(); ++c) {
        QCOMPARE(got.field(c)->fieldName(), want.field(c)->fieldName());
        QCOMPARE(got.field(c)->dataType(), want.field(c)->dataType());
        for (int r = 0; r < want.recordCount(); ++r) {
            // Nullness is compared on its own, beside the value, so a null cell cannot pass as an
            // equal-looking value.
            QCOMPARE(got.field(c)->isNull(r), want.field(c)->isNull(r));
            QCOMPARE(got.field(c)->value(r), want.field(c)->value(r));
        }
    }
}

// A server whose methods answer from the arguments, so the tests can see
// exactly which values arrived at which positions.
QJsonObject handle(const QString &m, const QJsonArray &p)
{
    if (m == u"EchoString")
        return answer(p.at(0));
    // Parameter 0 is the row count handed to sampleTable.
    if (m == u"SepetVer")
        return answer(dataSetToJson(*sampleTable(p.at(0).toInt())));
    if (m == u"DosyaIndir")  // size left to the server
        return answer(streamOf(QByteArray("\x00\xff\x00", 3)));
    // Unlike DosyaIndir, this handler gives the size as an out value, matching the 5000 bytes it
    // sends.
    if (m == u"BannerResimVer")
        return answer(streamOf(QByteArray(5000, 'x')), {{QStringLiteral("size"), 5000}});
    // The client sends null at positions 1 and 2 even when the caller's string holds a value
    // ("eski" in the tests), and the object at position 3. Any other layout throws, so a call with
    // mixed-up positions fails.
    if (m == u"BelgeIndir2") {
        if (!p.at(1).isNull() || !p.at(2).isNull() || !p.at(3).isObject())
            throw std::runtime_error("positions mixed up");
        // A negative document number throws; serverErrorReachesClient expects this exact message
        // on the client.
        if (p.at(0).toInt() < 0)
            throw std::runtime_error("Belge bulunamadı");
        // belgeIndir2Positions sets ADI to "rapor" and expects "rapor.pdf", so the object's ADI
        // arrives under fields.FADI.
        const QString adi = p.at(3).toObject().value(QStringLiteral("fields")).toObject().value(QStringLiteral("FADI")).toString();
        return answer(streamOf("%PDF"), {{QStringLiteral("size"), 4}, {QStringLiteral("adi"), adi + QStringLiteral(".pdf")}});
    }
    if (m == u"BuyukGetir") {
        // An empty id gives a null result, which the client turns into nullptr.
        if (p.at(0).toString().isEmpty())
            return answer(QJsonValue());
        TSonucBilgisi s;
        s.setADI(QStringLiteral("BAYİ"));
        s.setVarmi(true);
        s.setVersion(5);
        return answer(s.toJson());
    }
    if (m == u"SepetEkle")  // the object goes in, null when missing
        return answer(p.at(0).isNull() ? 0 : 1);
    // True only for a positive parameter 1; scalarsAndOutValues passes 7 and then 0.
    if (m == u"SiparisKaydet")
        return answer(p.at(1).toInt() > 0);
    if (m == u"KurlariAl")
        return answer(1, {{QStringLiteral("usd"), 32.45}, {QStringLiteral("eur"), 35.1}});
    // A method this server does not know is reported to the client as a server error.
    throw std::runtime_error("not in this test");
}

}  // namespace

class tst_Wire : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scalarsAndOutValues();
    void tablesKeepTypesAndNulls();
    void streamsWithTheirSize();
    void badReplies_data();
    void badReplies();
    void belgeIndir2Positions();
    void objectsAndNulls();
    void serverErrorReachesClient();
    void preparedOncePerClient();
    void badFrames_data();
    void badFrames();
    void tableResults_data();
    void tableResults();
    void handshakeRefusedFailsFirstCall();
    void reopenedConnectionPreparesAgain();
    void unknownMethodClosesConnection();
    void jsonAsQtWritesIt_data();
    void jsonAsQtWritesIt();
    void textHandedBack_data();
    void textHandedBack();
    void opensByNameOrAddress_data();
    void opensByNameOrAddress();
    void baglantiKurGivesUpAfterElevenAttempts();
    void baglantiKurSucceedsWhenListenerStartsLate();

private:
    // Returns a connection to m_server on loopback, opened before it is returned.
    std::unique_ptr<Connection> open();
    // Runs handler calls for both servers; cleanupTestCase waits on it last.
    QThreadPool m_pool;
    // Hosts both servers' event loops, since the client blocks the test thread while waiting.
    QThread m_thread;
    MethodServer *m_server = nullptr;
    MethodServer *m_dataSetServer = nullptr;  // answers tables as data sets, as the order server does
    // Incremented inside m_server's handler. It is atomic because that handler does not run on the
    // test thread.
    std::atomic<int> m_calls = 0;
};

void tst_Wire::initTestCase()
{
    // The client blocks the test thread while it waits for answers, so the
    // listener runs an event loop of its own.
    m_thread.start();
    m_server = new MethodServer([this](const QString &m, const QJsonArray &p) {
        ++m_calls;
        return handle(m, p);
    }, &m_pool);
    // Idle connections are dropped after 3000 ms. Frames are limited to 1 << 20 = 1,048,576 bytes.
    m_server->setIdleTimeout(3000);
    m_server->setMaxFrame(1 << 20);
    // The server is moved before it listens, so its listening socket belongs to m_thread.
    m_server->moveToThread(&m_thread);
    bool ok = false;
    // The blocking queued call makes listen run on m_thread and sets ok before QVERIFY reads it.
    // Port 0 takes a free port, which tests read back with serverPort.
    QMetaObject::invokeMethod(m_server, [&] { ok = m_server->listen(QHostAddress::LocalHost, 0); },
                              Qt::BlockingQueuedConnection);
    QVERIFY(ok);
    m_dataSetServer = new MethodServer(MethodServer::AnswerHandler([](const QString &m, const QJsonArray &p) {
        if (m == u"EchoString") {
            MethodAnswer a;
            a.result = p.at(0);
            // passedBack 0 marks the result as the text of request position 0. This lets the reply
            // be written from the request's own storage, which the textHandedBack round trip
            // relies on.
            a.passedBack = 0;
            return a;
        }
        if (m != u"SepetVer")
            throw std::runtime_error("not in this test");
        const int rows = p.at(0).toInt();
        // A negative count gives a default answer with no table, which is the "no table at all"
        // row. Otherwise the table goes in as a DataSet, not JSON.
        return rows < 0 ? MethodAnswer{} : MethodAnswer{QJsonValue(), QJsonObject(), sampleTable(rows)};
    }), &m_pool);
    m_dataSetServer->moveToThread(&m_thread);
    QMetaObject::invokeMethod(m_dataSetServer, [&] { ok = m_dataSetServer->listen(QHostAddress::LocalHost, 0); },
                              Qt::BlockingQueuedConnection);
    QVERIFY(ok);
}

void tst_Wire::cleanupTestCase()
{
    // Both servers live on m_thread, so they are deleted there. This must happen before the thread
    // quits and its event loop stops.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; delete m_dataSetServer; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Waits for handler calls that may still be running in the pool.
    m_pool.waitForDone();
}

std::unique_ptr<Connection> tst_Wire::open()
{
    auto c = std::make_unique<Connection>();
    c->HostName = QStringLiteral("127.0.0.1");
    c->Port = QString::number(m_server->serverPort());
    c->Open();
    return c;
}

void tst_Wire::scalarsAndOutValues()
{
    auto c = open();
    TServerMethods1Client client(*c);
    QCOMPARE(client.EchoString(QStringLiteral("Çğüşöı İ")), QStringLiteral("Çğüşöı İ"));
    double usd = 0, eur = 0;
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    QCOMPARE(usd, 32.45);
    QCOMPARE(eur, 35.1);
    // Only the second argument decides the result: 7 gives true and 0 gives false.
    QCOMPARE(client.SiparisKaydet(nullptr, 7, 1, 1, QString(), 1, 0), true);
    QCOMPARE(client.SiparisKaydet(nullptr, 0, 1, 1, QString(), 1, 0), false);
}

void tst_Wire::tablesKeepTypesAndNulls()
{
    auto c = open();
    TServerMethods1Client client(*c);
    DataSet *t = client.SepetVer(3);
    QCOMPARE(t->recordCount(), 3);
    QCOMPARE(t->field(0)->dataType(), FieldType::Int32);
    QCOMPARE(t->field(2)->dataType(), FieldType::Float);
    QCOMPARE(t->field(3)->dataType(), FieldType::Currency);
    QCOMPARE(t->field(4)->dataType(), FieldType::DateTime);
    QCOMPARE(t->field(5)->dataType(), FieldType::Boolean);
    QCOMPARE(t->field(6)->dataType(), FieldType::Int64);
    QCOMPARE(t->field(1)->stringAt(0), QStringLiteral("Şanzıman \"yağı\"\t0"));
    QVERIFY(t->field(1)->isNull(1));
    QCOMPARE(t->field(2)->doubleAt(2), 25.0);
    QCOMPARE(t->field(4)->doubleAt(0), 46366.25);
    QCOMPARE(t->field(5)->boolAt(1), false);
    QCOMPARE(t->field(6)->intAt(0), qint64(1) << 40);
    DataSet empty;
    // Copied into a local table so that a zero-row result can still be checked for its full
    // schema: seven fields and no records.
    empty.copyFrom(*client.SepetVer(0));
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.fieldCount(), 7);
}

void tst_Wire::streamsWithTheirSize()
{
    auto c = open();
    TServerMethods1Client client(*c);
    qint64 size = -1;
    QIODevice *s = client.BannerResimVer(size);
    QCOMPARE(size, 5000);
    QCOMPARE(s->readAll().size(), 5000);
    // A handler that leaves the size out still gets it to the caller, and
    // bytes of every value come through unchanged.
    size = -1;
    // DosyaIndir's handler sends no out size, yet the caller must still get 3, and bytes 00 and ff
    // must arrive untouched.
    s = client.DosyaIndir(size);
    QCOMPARE(size, 3);
    QCOMPARE(s->readAll(), QByteArray("\x00\xff\x00", 3));
}

void tst_Wire::badReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Puts a four-byte big-endian length before the body. For example, "values" (6 bytes) gets the
    // head 00 00 00 06.
    auto frame = [](const QByteArray &body) {
        QByteArray head(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(body.size()), head.data());
        return head + body;
    };
    QTest::newRow("not json") << frame("values");
    QTest::newRow("broken table") << frame(R"({"values":[1,{"columns":[{"name":"A","type":1}],"data":[[{}]]}]})");
    QTest::newRow("ragged table") << frame(R"({"values":[1,{"columns":[{"name":"A","type":1},{"name":"B","type":1}],"data":[[1],[]]}]})");
    // The claimed length, 0x7fffffff, is far above the client's maxFrame of 1 << 20.
    QTest::newRow("oversized length") << QByteArray::fromHex("7fffffff");
    // The head claims 0x1000 = 4096 bytes, but only 11 follow, and the script then closes the
    // socket.
    QTest::newRow("truncated, then closed") << QByteArray::fromHex("00001000") + "{\"values\":[";
    // Nothing is sent, so the client has to give up on its own 1500 ms timeout.
    QTest::newRow("silence") << QByteArray();
    // The reply announces one attachment frame that never arrives.
    QTest::newRow("missing attachment") << frame(R"({"values":[1,{"columns":[],"data":[]}],"attachments":1})");
    QTest::newRow("absurd attachment count") << frame(R"({"values":[],"attachments":100000})");
}

void tst_Wire::badReplies()
{
    // A scripted server: handshake and prepare as usual, then the reply of
    // the row. The client must fail the call, close its connection and not
    // wait longer than its call timeout.
    QFETCH(QByteArray, reply);
    std::atomic<bool> done = false;
    std::promise<quint16> port;
    // The script has no event loop, so it uses the blocking QTcpServer and QTcpSocket calls, each
    // with its own timeout.
    std::thread script([&] {
        QTcpServer listener;
        // A failed listen reports port 0, so the QVERIFY on the test thread fails at once instead
        // of waiting.
        port.set_value(listener.listen(QHostAddress::LocalHost, 0) ? listener.serverPort() : 0);
        if (!listener.waitForNewConnection(5000))
            return;
        std::unique_ptr<QTcpSocket> s(listener.nextPendingConnection());
        // Detached from the listener so that the unique_ptr alone owns the socket.
        s->setParent(nullptr);
        // The first client frame is the handshake, answered with only the protocol version.
        if (!readFrame(*s, 3000, 4096, nullptr) || !writeFrame(*s, {{QStringLiteral("version"), kProtocolVersion}}, 3000, nullptr))
            return;
        // The second client frame is the prepare, answered with handle 0 and no parameter list.
        if (!readFrame(*s, 3000, 4096, nullptr)
            || !writeFrame(*s, {{QStringLiteral("handle"), 0}, {QStringLiteral("params"), QJsonArray()}}, 3000, nullptr))
            return;
        // The third client frame is the execute; the row's reply goes out in answer to it.
        if (!readFrame(*s, 3000, 4096, nullptr))
            return;
        s->write(reply);
        s->waitForBytesWritten(3000);
        // Only the truncated row hangs up. Every other row keeps the socket open, so the client
        // has to detect the fault by itself.
        if (reply.startsWith(QByteArray::fromHex("00001000")))
            s->disconnectFromHost();
        // Holds the connection until the test thread sets done, so the client's own close or
        // timeout is what ends the call.
        while (!done && s->state() == QAbstractSocket::ConnectedState)
            s->waitForReadyRead(50);
    });
    const quint16 listening = port.get_future().get();
    QVERIFY(listening);
    Connection c;
    c.HostName = QStringLiteral("127.0.0.1");
    c.Port = QString::number(listening);
    c.timeoutMs = 1500;
    c.maxFrame = 1 << 20;
    QElapsedTimer clock;
    clock.start();
    bool failed = false;
    try {
        c.Open();
        TServerMethods1Client client(c);
        // Any failure on the way, from Open to the call itself, must surface as ConnectionError.
        client.SepetVer(1);
    } catch (const ConnectionError &e) {
        failed = true;
        QVERIFY(QByteArray(e.what()).size() > 0);
    }
    done = true;
    script.join();
    QVERIFY(failed);
    QVERIFY(!c.Connected());
    // 5000 ms is well above the 1500 ms call timeout, so the client must stop waiting on its own
    // instead of relying on the script's longer waits.
    QVERIFY(clock.elapsed() < 5000);
}

void tst_Wire::belgeIndir2Positions()
{
    auto c = open();
    TServerMethods1Client client(*c);
    auto bilgi = std::make_unique<TSonucBilgisi>();
    bilgi->setADI(QStringLiteral("rapor"));
    qint64 size = 0;
    QString adi = QStringLiteral("eski");
    // adi goes in holding "eski" and must come back holding the name the handler built.
    QIODevice *s = client.BelgeIndir2(3, size, adi, std::move(bilgi));
    QCOMPARE(size, 4);
    QCOMPARE(adi, QStringLiteral("rapor.pdf"));
    QCOMPARE(s->readAll(), QByteArray("%PDF"));
}

void tst_Wire::objectsAndNulls()
{
    auto c = open();
    TServerMethods1Client client(*c);
    TSonucBilgisi *s = client.BuyukGetir(QStringLiteral("ID-1"));
    QVERIFY(s);
    QCOMPARE(s->ADI(), QStringLiteral("BAYİ"));
    QCOMPARE(s->Varmi(), true);
    QCOMPARE(s->Version(), 5);
    QCOMPARE(client.BuyukGetir(QString()), nullptr);  // a null object is no error
    // A missing argument object travels as null and the method still runs.
    QCOMPARE(client.SepetEkle(nullptr, 1, 1, QString(), QString(), 1, 18, 1, 0, 1, 0), 0);
    QCOMPARE(client.SepetEkle(std::make_unique<TSonucBilgisi>(), 1, 1, QString(), QString(), 1, 18, 1, 0, 1, 0), 1);
}

void tst_Wire::serverErrorReachesClient()
{
    auto c = open();
    TServerMethods1Client client(*c);
    qint64 size = 0;
    QString adi = QStringLiteral("eski");
    try {
        client.BelgeIndir2(-1, size, adi, std::make_unique<TSonucBilgisi>());
        QFAIL("the call should have failed");
    } catch (const ServerError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Belge bulunamadı"));
    }
    QVERIFY(adi.isEmpty());  // an out string is empty after a failure
    // The connection still serves the next call.
    QCOMPARE(client.EchoString(QStringLiteral("tekrar")), QStringLiteral("tekrar"));
}

void tst_Wire::preparedOncePerClient()
{
    auto c = open();
    WireSocket *sock = c->socket();
    TServerMethods1Client client(*c);
    client.EchoString(QStringLiteral("a"));
    // bytesAvailable is read between the two calls. Zero means the first call consumed every frame
    // the server sent for it.
    const qint64 afterFirst = sock->bytesAvailable();  // nothing pending between calls
    client.EchoString(QStringLiteral("b"));
    QCOMPARE(afterFirst, 0);
}

void tst_Wire::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("handshakeFirst");
    // Same four-byte big-endian length prefix as in badReplies_data.
    auto frame = [](const QByteArray &body) {
        QByteArray head(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(body.size()), head.data());
        return head + body;
    };
    // These first two rows go without the test's own handshake: one sends a prepare instead, the
    // other a handshake with the wrong context.
    QTest::newRow("no handshake") << frame(R"({"prepare":"TServerMethods1.EchoString"})") << false;
    QTest::newRow("wrong context") << frame(R"({"version":1,"context":"other/"})") << false;
    QTest::newRow("not json") << frame("{{{") << true;
    QTest::newRow("json array") << frame("[1,2]") << true;
    // After the handshake, the length 0x7fffffff exceeds the server's maxFrame of 1 << 20.
    QTest::newRow("oversized length") << QByteArray::fromHex("7fffffff") + "{}" << true;
    // The head claims 0x100 = 256 bytes, but only five follow. The server has to end the
    // connection itself within the 5000 ms the reading loop waits.
    QTest::newRow("truncated") << QByteArray::fromHex("00000100") + R"({"pre)" << true;
    QTest::newRow("unknown method") << frame(R"({"prepare":"TServerMethods1.Yok"})") << true;
    QTest::newRow("unprepared handle") << frame(R"({"execute":42,"values":[]})") << true;
    // The prepare succeeds and gets a normal reply; the execute then sends no values to a method
    // that takes one. Only the last frame is the error.
    QTest::newRow("wrong value count") << frame(R"({"prepare":"TServerMethods1.EchoString"})")
                                                + frame(R"({"execute":0,"values":[]})") << true;
    QTest::newRow("unknown request") << frame(R"({"hello":1})") << true;
}

void tst_Wire::badFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, handshakeFirst);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(s.waitForConnected(2000));
    if (handshakeFirst) {
        // A correct handshake with version and context, so the row's bytes are judged on their
        // own.
        QVERIFY(writeFrame(s, {{QStringLiteral("version"), kProtocolVersion}, {QStringLiteral("context"), kDataSnapContext}}, 2000, nullptr));
        QVERIFY(readFrame(s, 2000, 1 << 20, nullptr));
    }
    s.write(bytes);
    s.waitForBytesWritten(2000);
    // Whatever came, the last answer is an error and the server hangs up.
    QString error;
    std::optional<QJsonObject> last;
    // Keeps reading until readFrame fails, which happens on close or timeout, and holds on to the
    // last frame. error holds the reason and is printed if the check fails.
    while (auto r = readFrame(s, 5000, 1 << 20, &error))
        last = r;
    QVERIFY2(last && last->contains(QStringLiteral("error")), qPrintable(error));
    QVERIFY(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(3000));
    // And the next client is served as usual.
    auto c = open();
    TServerMethods1Client client(*c);
    QCOMPARE(client.EchoString(QStringLiteral("hâlâ")), QStringLiteral("hâlâ"));
}

void tst_Wire::tableResults_data()
{
    QTest::addColumn<bool>("dataSetHandler");
    // True means the client asks for table frames in its handshake; false means a raw socket that
    // never asks.
    QTest::addColumn<bool>("framesAsked");  // a client of today; without, one of before
    QTest::addColumn<int>("rows");
    QTest::newRow("json handler, as a frame") << false << true << 3;
    QTest::newRow("data set handler, as a frame") << true << true << 3;
    QTest::newRow("data set handler, inside the reply") << true << false << 3;
    QTest::newRow("json handler, inside the reply") << false << false << 3;
    QTest::newRow("no rows, as a frame") << true << true << 0;
    QTest::newRow("no rows, inside the reply") << true << false << 0;
    // A count of -1 makes the data-set handler return no table, so want stays an empty DataSet.
    QTest::newRow("no table at all") << true << true << -1;
    // Larger than the client reads ahead: the rest goes straight into the frame.
    QTest::newRow("many rows, as a frame") << true << true << 20000;
}

void tst_Wire::tableResults()
{
    QFETCH(bool, dataSetHandler);
    QFETCH(bool, framesAsked);
    QFETCH(int, rows);
    const quint16 port = (dataSetHandler ? m_dataSetServer : m_server)->serverPort();
    DataSet want;
    if (rows >= 0)
        want.copyFrom(*sampleTable(rows));
    DataSet got;
    if (framesAsked) {
        Connection c;
        c.HostName = QStringLiteral("127.0.0.1");
        c.Port = QString::number(port);
        c.Open();
        TServerMethods1Client client(c);
        got.copyFrom(*client.SepetVer(rows));
        // True only when the handshake agreed on table frames.
        QVERIFY(c.tableFrames());
    } else {
        // The conversation of a client that does not know table frames.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        // The handshake leaves out any table-frame request, so the server must reply without
        // tableFrames and put the table inside the reply.
        QVERIFY(writeFrame(s, {{QStringLiteral("version"), kProtocolVersion}, {QStringLiteral("context"), kDataSnapContext}}, 2000, nullptr));
        const auto hello = readFrame(s, 2000, 1 << 20, nullptr);
        QVERIFY(hello && !hello->contains(QStringLiteral("tableFrames")));
        QVERIFY(writeFrame(s, {{QStringLiteral("prepare"), QStringLiteral("TServerMethods1.SepetVer")}}, 2000, nullptr));
        QVERIFY(readFrame(s, 2000, 1 << 20, nullptr));
        QVERIFY(writeFrame(s, {{QStringLiteral("execute"), 0}, {QStringLiteral("values"), QJsonArray{rows}}}, 2000, nullptr));
        const auto reply = readFrame(s, 2000, 1 << 20, nullptr);
        // No attachments announced. The table sits at position 1 of values, as in the replies
        // scripted in badReplies_data.
        QVERIFY(reply && !reply->contains(QStringLiteral("attachments")));
        dataSetFromJson(reply->value(QStringLiteral("values")).toArray().at(1).toObject(), got);
    }
    compareTables(got, want);
}

void tst_Wire::handshakeRefusedFailsFirstCall()
{
    Connection c;
    c.HostName = QStringLiteral("127.0.0.1");
    c.Port = QString::number(m_server->serverPort());
    // A context the server does not accept, so the handshake sent with the first call is refused.
    c.DatasnapContext = QStringLiteral("other/");
    c.Open();  // only the TCP connection so far; the handshake leaves with the first call
    TServerMethods1Client client(c);
    try {
        client.EchoString(QStringLiteral("a"));
        QFAIL("the call should have failed");
    } catch (const ConnectionError &e) {
        // The refusal is a ConnectionError rather than a ServerError, and it leaves the connection
        // closed.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Desteklenmeyen protokol"));
    }
    QVERIFY(!c.Connected());
}

void tst_Wire::reopenedConnectionPreparesAgain()
{
    // Handles belong to one connection: after a reopen the client prepares
    // again instead of sending a handle the new connection never gave.
    auto c = open();
    TServerMethods1Client client(*c);
    double usd = 0, eur = 0;
    QCOMPARE(client.EchoString(QStringLiteral("a")), QStringLiteral("a"));
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    c->Close();
    c->Open();
    // KurlariAl was prepared on the old connection. Getting 1 here means the client prepared it
    // again on the new one.
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    QCOMPARE(client.EchoString(QStringLiteral("b")), QStringLiteral("b"));
}

void tst_Wire::unknownMethodClosesConnection()
{
    auto c = open();
    TServerMethods1Client client(*c);
    try {
        // Calls through the client's generic execute with a method name the server does not know.
        client.execute(9999, QStringLiteral("Yok"), {});
        QFAIL("the call should have failed");
    } catch (const ServerError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Bilinmeyen metot: TServerMethods1.Yok"));
    }
    QVERIFY(!c->Connected());  // the server hung up after refusing the prepare
}

void tst_Wire::jsonAsQtWritesIt_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("null") << QJsonValue();
    QTest::newRow("booleans") << QJsonValue(QJsonArray{true, false});
    // 9007199254740991 is 2^53 - 1, the largest integer a double holds exactly. Both it and its
    // negative must be written the way QJsonDocument writes them.
    QTest::newRow("integers") << QJsonValue(QJsonArray{0, -1, 2147483647, 9007199254740991.0, -9007199254740991.0});
    QTest::newRow("fractions") << QJsonValue(QJsonArray{0.1, -2.5, 1e300, 5e-324, 1234.56, 1e21});
    // Beyond 2^53 a double no longer holds every integer, and the writer's text for these must
    // still match Qt's.
    QTest::newRow("beyond 2^53") << QJsonValue(QJsonArray{9007199254740994.0, 1.8446744073709552e19});
    QTest::newRow("not finite") << QJsonValue(QJsonArray{qQNaN(), qInf(), -qInf()});
    QTest::newRow("texts") << QJsonValue(QJsonArray{QString(), QStringLiteral("Çğüşöı İ"), QStringLiteral("\"\\/\b\f\n\r\t"),
                                                   QString(QChar(1)) + QChar(0x1f) + QChar(0x7f), QStringLiteral("😀")});
    // Long texts are written a piece of 65,536 characters at a time: what
    // lies across the seam comes out whole.
    const QString longText = QString(65535, QLatin1Char('a'));
    QTest::newRow("pair across the seam") << QJsonValue(longText + QStringLiteral("😀b"));
    // The quote is at position 65535 and the newline at 65536, so each escape lands on one side of
    // the seam.
    QTest::newRow("escape at the seam") << QJsonValue(longText + QStringLiteral("\"\n") + longText);
    QTest::newRow("long Turkish text") << QJsonValue(QStringLiteral("Fren balatası ön takım ŞIK 😀 ").repeated(10000));
    QTest::newRow("nested") << QJsonValue(QJsonObject{{QStringLiteral("z"), 1}, {QStringLiteral("a"), QJsonArray{QJsonObject{}, QJsonArray{}}},
                                                      {QStringLiteral("ş"), QJsonValue()}});
}

void tst_Wire::jsonAsQtWritesIt()
{
    // The wire's own writer must say exactly what the document writer says.
    QFETCH(QJsonValue, value);
    QByteArray mine;
    appendJson(mine, QJsonArray{value});
    // appendJson appends to mine, which starts empty, so the comparison covers its whole output.
    QCOMPARE(mine, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

void tst_Wire::textHandedBack_data()
{
    // The value as it comes in a request: a text without escapes is held as
    // UTF-8, one with escapes as UTF-16.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("roundTrip");  // also through a server and the client
    QTest::newRow("empty") << QByteArray(R"("")") << true;
    QTest::newRow("ASCII") << QByteArray(R"("Fren balatasi")") << true;
    QTest::newRow("Turkish") << QByteArray("\"Çğüşöı İ 😀\"") << true;
    QTest::newRow("escapes") << QByteArray(R"("\"\\\/\b\f\n\r\t\u0001\u001f\u007f\u00e7")") << true;
    QTest::newRow("escaped pair") << QByteArray(R"("a\ud83d\ude00b")") << true;
    // A lone surrogate is checked only in the reply building below, not through a server.
    QTest::newRow("lone surrogate") << QByteArray(R"("a\ud800b")") << false;
    // The 39-character line repeated 20000 times gives a text of about 780,000 characters.
    const QByteArray turkish = QByteArray("Fren balatası ön takım ŞIK 0123456789 ").repeated(20000);
    QTest::newRow("long Turkish text") << "\"" + turkish + "\"" << true;
    QTest::newRow("long text with escapes") << "\"" + turkish + "\\n\\\"" + turkish + "\"" << true;
}

void tst_Wire::textHandedBack()
{
    // A text passed back is written from the request's own storage: the
    // reply must be the very bytes the text would have made.
    QFETCH(QByteArray, json);
    QFETCH(bool, roundTrip);
    // Parsing the request as the server would fixes whether the text is stored as UTF-8 or UTF-16.
    const QJsonDocument request = QJsonDocument::fromJson("{\"execute\":0,\"values\":[" + json + "]}");
    QVERIFY(request.isObject());
    const QJsonArray values = request.object().value(QStringLiteral("values")).toArray();
    const QString text = values.at(0).toString();
    const MethodInfo *echo = findMethod(QStringLiteral("TServerMethods1.EchoString"));
    QVERIFY(echo);
    MethodAnswer passed;
    passed.result = values.at(0);
    passed.passedBack = 0;
    QByteArray got;
    // got is written with the request's values available, so passedBack 0 lets the writer copy the
    // text from the request. want is written from a plain QString without the request.
    appendExecuteReply(got, *echo, passed, TableForm::Frame, values);
    MethodAnswer copied;
    copied.result = text;
    QByteArray want;
    appendExecuteReply(want, *echo, copied, TableForm::Frame);
    QCOMPARE(got, want);
    // A handler that names a position the request has no text at gets its
    // result written as it gave it.
    MethodAnswer astray;
    astray.result = text;
    astray.passedBack = 1;
    QByteArray fallback;
    appendExecuteReply(fallback, *echo, astray, TableForm::Frame, values);
    QCOMPARE(fallback, want);
    if (!roundTrip)
        return;
    Connection c;
    c.HostName = QStringLiteral("127.0.0.1");
    c.Port = QString::number(m_dataSetServer->serverPort());
    c.Open();
    TServerMethods1Client client(c);
    // The data-set server's EchoString sets passedBack 0, so this round trip goes through the same
    // path on a live connection.
    QCOMPARE(client.EchoString(text), text);
}

void tst_Wire::opensByNameOrAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("error");  // words of the failure; empty: the call works
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << true << QString();
    QTest::newRow("name") << QStringLiteral("localhost") << true << QString();
    QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1") << false << QStringLiteral("refused");
    // Names under .invalid are reserved never to resolve, so the lookup fails without depending on
    // the network.
    QTest::newRow("unknown name") << QStringLiteral("no-such-host.invalid") << true << QStringLiteral("Sunucu bulunamadı");
}

void tst_Wire::opensByNameOrAddress()
{
    QFETCH(QString, host);
    QFETCH(bool, listening);
    QFETCH(QString, error);
    quint16 port = m_server->serverPort();
    if (!listening) {
        // probe is destroyed at the end of this block, so its port is free and closed by the time
        // Open runs.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    Connection c;
    c.HostName = host;
    c.Port = QString::number(port);
    QElapsedTimer clock;
    clock.start();
    try {
        c.Open();
        TServerMethods1Client client(c);
        QCOMPARE(client.EchoString(QStringLiteral("merhaba")), QStringLiteral("merhaba"));
        QVERIFY2(error.isEmpty(), "the call should have failed");
    } catch (const ConnectionError &e) {
        QVERIFY2(!error.isEmpty(), e.what());
        // The error text only has to contain the row's words, so the rest of the message may vary.
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        QVERIFY(!c.Connected());
    }
    // All four rows, including the failing lookup and the refused connection, must finish within
    // 3000 ms.
    QVERIFY(clock.elapsed() < 3000);
}

void tst_Wire::baglantiKurGivesUpAfterElevenAttempts()
{
    QTcpServer probe;  // a port that nobody listens on
    // Takes a free port and closes it right away, so every attempt is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    int reports = 0;
    // The reporter captures reports by reference, so it must be reset before this test returns.
    setConnectionErrorReporter([&](const QString &t) {
        ++reports;
        QCOMPARE(t, kBaglantiKurulamiyor);
    });
    Connection c;
    c.HostName = QStringLiteral("127.0.0.1");
    c.Port = port;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!BaglantiKur(c, 1));
    // Eleven failed attempts, each followed by a wait of 500 ms, take at least 5500 ms.
    QVERIFY2(clock.elapsed() >= 5500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(reports, 1);
    // A 10 ms wait keeps the silent second run short; 500 is set back afterwards.
    setRetryWaitForTesting(10);
    QVERIFY(!BaglantiKur(c, 0));
    QCOMPARE(reports, 1);  // flag 0 is silent
    setRetryWaitForTesting(500);
    setConnectionErrorReporter({});
}

void tst_Wire::baglantiKurSucceedsWhenListenerStartsLate()
{
    // The listener comes up on its own thread after the second attempt failed.
    QThread thread;
    thread.start();
    QThreadPool pool;
    // The free function handle serves as the handler here, as it does behind m_server.
    MethodServer *late = new MethodServer(handle, &pool);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    // The port is freed so the first attempts are refused until the late listener claims it.
    probe.close();
    late->moveToThread(&thread);
    QTimer::singleShot(0, late, [] {});
    QTimer::singleShot(0, late, [] {});
    QMetaObject::invokeMethod(late, [late, port] {
        // The listener starts 750 ms after this queued call runs. With 500 ms waits, the attempts
        // at about 0 and 500 ms fail and the one at about 1000 ms connects, hence the window of
        // 1000 to 1500 ms checked below.
        QTimer::singleShot(750, late, [late, port] { late->listen(QHostAddress::LocalHost, port); });
    }, Qt::QueuedConnection);
    int reports = 0;
    setConnectionErrorReporter([&](const QString &) { ++reports; });
    Connection c;
    c.HostName = QStringLiteral("127.0.0.1");
    c.Port = QString::number(port);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(BaglantiKur(c, 1));
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms >= 1000 && ms < 1500, qPrintable(QString::number(ms)));  // two failures, two waits
    QCOMPARE(reports, 0);
    c.Close();
    // Closed and deleted on its own thread before that thread quits. The pool is drained after the
    // thread has stopped.
    QMetaObject::invokeMethod(late, [late] { late->close(); delete late; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    pool.waitForDone();
    setConnectionErrorReporter({});
}

QTEST_GUILESS_MAIN(tst_Wire)
#include "tst_wire.moc"
