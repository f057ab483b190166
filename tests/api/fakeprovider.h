#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A payment provider of our own on 127.0.0.1: records every request and
// answers each path as told, or stays silent, or resets the connection.
class FakeProvider : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    enum class Mode { Reply, Silent, Reset };
    struct Answer
    {
        Mode mode = Mode::Reply;
        int status = 200;
        QByteArray body;
    };

    explicit FakeProvider(QObject *parent = nullptr);
    ~FakeProvider() override;
    bool listen();
    QString baseUrl() const;

    void answer(const QByteArray &path, int status, const QByteArray &body);
    void answer(const QByteArray &path, Mode mode);
    QList<Request> requests;
    int count(const QByteArray &path) const;

private:
    void onReadyRead(QTcpSocket *socket);

    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QTcpServer m_server;
};
