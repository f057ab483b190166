/*
 * Takes connections on a loopback port, gathers each socket's bytes in m_buffers and cuts whole
 * HTTP requests out of them. A completed request is appended to requests and uses up the script's
 * next status; unless that status is negative, the scripted JSON answer is written and the
 * connection is closed. The handlers run from the event loop, so a test has to keep it turning
 * while it waits for an answer.
 */
#include "fakehttpserver.h"

#include <QTcpSocket>

FakeHttpServer::FakeHttpServer(QList<int> statuses, QObject *parent)
    : QTcpServer(parent)
    , m_statuses(std::move(statuses))
{
    // Port 0 lets the system pick a free port; url() reads it back through serverPort().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString FakeHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void FakeHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // Nothing has been removed yet, so the head is parsed again when more bytes arrive. With
        // end = 100 and length = 20, 124 bytes are needed.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // {500, 200} answers 500 once and 200 from then on; an empty script means 200.
        const int status = m_statuses.isEmpty() ? 200 : m_statuses.size() > 1 ? m_statuses.takeFirst() : m_statuses.first();
        requests.append(request);
        if (status < 0)
            continue;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nConnection: close\r\n";
        answer += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_answerBody.size()) + "\r\n\r\n";
        answer += m_answerBody;
        socket->write(answer);
        socket->disconnectFromHost();
    }
}
