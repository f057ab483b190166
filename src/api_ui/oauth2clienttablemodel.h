#pragma once

#include "ui/linetablemodel.h"

#include <QPointer>

class OAuth2Server;

// The registered clients of an OAuth2 server whose name or id contains the
// search text, oldest first, one line per client keyed by its id. Follows
// the server, so a client registered or removed through the REST API shows
// in the open list.
class OAuth2ClientTableModel : public LineTableModel
{
    Q_OBJECT

public:
    static constexpr int ClientIdRole = Qt::UserRole;
    static constexpr int ActiveRole = Qt::UserRole + 1;
    static constexpr int ActiveColumn = 5;

    explicit OAuth2ClientTableModel(OAuth2Server *server, QObject *parent = nullptr);

    // Lists anew for this search text (case and outer spaces ignored).
    void setSearch(const QString &text);
    QString clientIdAt(int row) const;
    // A creation time as the list and the details show it.
    static QString timeText(const QDateTime &time);

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

private:
    QPointer<OAuth2Server> m_server;
    QString m_search;
};
