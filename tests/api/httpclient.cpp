/*
 * Plays the client side of HTTP over a blocking socket and runs outside programs. get() builds a
 * request and passes it to exchange(), which sends it, collects the reply until the server closes
 * or the time is up, and has parse() split it. The waits don't run the caller's event loop, so the
 * server has to live in another thread or process.
 */
#include "httpclient.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace TestHttp {

Answer parse(const QByteArray &raw)
{
    Answer answer;
    answer.raw = raw;
    // Without a complete head only raw is filled and status stays 0.
    const int end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    answer.statusLine = QString::fromLatin1(lines.value(0)).trimmed();
    // "HTTP/1.1 404 Not Found" gives 404; a second word that is no number gives 0.
    answer.status = answer.statusLine.section(QLatin1Char(' '), 1, 1).toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.insert(QString::fromLatin1(line.left(colon)).toLower(),
                                  QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    answer.body = raw.mid(end + 4);
    return answer;
}

Answer exchange(quint16 port, const QList<QByteArray> &chunks, int delayMs, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return Answer();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < chunks.size(); ++i) {
        if (i > 0 && delayMs > 0) {
            QThread::msleep(delayMs);
            // Lets the socket notice that the server has hung up, so that the check below stops
            // the sending.
            socket.waitForReadyRead(0);
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        socket.write(chunks.at(i));
        socket.waitForBytesWritten(1000);
    }
    QByteArray raw;
    bool closed = false;
    // The clock started right after connecting, so the delays between chunks count against
    // timeoutMs too.
    while (clock.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() || socket.waitForReadyRead(100))
            raw += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            // Bytes that came in together with the close are still collected.
            raw += socket.readAll();
            closed = true;
            break;
        }
    }
    Answer answer = parse(raw);
    answer.closed = closed;
    answer.elapsedMs = clock.elapsed();
    return answer;
}

Answer get(quint16 port, const QString &target, const QMap<QString, QString> &headers)
{
    QByteArray request = "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    request += "\r\n";
    return exchange(port, {request});
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

int run(const QString &program, const QStringList &arguments, QByteArray *out, const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    if (!input.isEmpty())
        process.write(input);
    // A program that reads its input to the end would otherwise keep waiting for more.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    if (out)
        *out = process.readAllStandardOutput();
    // A crash gives -1, as does a program that didn't start.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace TestHttp
