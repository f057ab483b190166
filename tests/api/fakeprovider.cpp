/*
 * Serves canned JSON answers over loopback HTTP. listen() has to succeed before baseUrl() names a
 * usable port, and answer() fills m_answers, which is looked up by path once a request is
 * complete. Bytes collect per socket in m_buffers until head and body are there. The request is
 * recorded before its answer mode is applied, so count() also sees requests that were left silent
 * or reset. A normal reply leaves the connection open for further requests.
 */
#include "fakeprovider.h"

#include <QTcpSocket>

FakeProvider::FakeProvider(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Dropped with its socket, so that a later socket at the same address doesn't
                // start with old bytes.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeProvider::~FakeProvider()
{
    // Sockets report their end while they go; nobody must be listening.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool FakeProvider::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

QString FakeProvider::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeProvider::answer(const QByteArray &path, int status, const QByteArray &body)
{
    // A second call for the same path replaces the first, so a test can change the answer midway.
    m_answers.insert(path, {Mode::Reply, status, body});
}

void FakeProvider::answer(const QByteArray &path, Mode mode)
{
    m_answers.insert(path, {mode, 0, {}});
}

// Compares the whole request target: "/a?x=1" isn't counted for "/a".
int FakeProvider::count(const QByteArray &path) const
{
    int n = 0;
    for (const Request &r : requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void FakeProvider::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, that is, a request without a body.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() - headEnd - 4 < length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        requests.append(request);

        const Answer answer = m_answers.value(request.path,
                                              {Mode::Reply, 404, R"({"error":{"message":"No such path"}})"});
        if (answer.mode == Mode::Silent)
            return;
        // abort() ends the connection at once and the disconnected handler removes this buffer, so
        // the loop must not touch it again.
        if (answer.mode == Mode::Reset) {
            socket->abort();
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
    }
}
