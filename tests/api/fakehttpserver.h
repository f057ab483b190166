#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTcpServer>

// A scripted HTTP listener on 127.0.0.1 for the outgoing clients: records
// each request and answers with the next status of its script (the last
// one repeats); status -1 never answers.
class FakeHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit FakeHttpServer(QList<int> statuses = {200}, QObject *parent = nullptr);

    QString url(const QString &path = QStringLiteral("/hook")) const;
    void setStatuses(const QList<int> &statuses) { m_statuses = statuses; }
    // Answer body for the next replies (content type JSON).
    void setAnswerBody(const QByteArray &body) { m_answerBody = body; }

    QList<Request> requests;

private:
    void readFrom(QTcpSocket *socket);

    QList<int> m_statuses;
    QByteArray m_answerBody;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
