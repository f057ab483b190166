#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Raw HTTP for the tests: what a client sends byte by byte, and the answer
// read until the server closes.
namespace TestHttp {

struct Answer
{
    int status = 0;
    QString statusLine;
    QMap<QString, QString> headers; // names lower-cased
    QByteArray body;
    QByteArray raw;
    bool closed = false;   // the server closed the connection
    qint64 elapsedMs = 0;  // until the close
};

// Sends the chunks with delayMs between them, then reads until the server
// closes (or timeoutMs passes).
Answer exchange(quint16 port, const QList<QByteArray> &chunks, int delayMs = 0, int timeoutMs = 15000);
Answer get(quint16 port, const QString &target, const QMap<QString, QString> &headers = {});
Answer parse(const QByteArray &raw);
// A port nobody listens on right now.
quint16 freePort();
// Runs a program, returns its exit code and standard output.
int run(const QString &program, const QStringList &arguments, QByteArray *out,
        const QByteArray &input = {});

} // namespace TestHttp
