/*
 * Turns the clients of an OAuth2 server into table lines: sorted by age, filtered by the search
 * text and formatted cell by cell. A new search text or a signal from the server starts a fresh
 * computation, which reads m_search and m_server as they are then. Each row carries its full
 * client id under ClientIdRole, since the visible id may be shortened.
 */
#include "api_ui/oauth2clienttablemodel.h"

#include "api/oauth2server.h"

#include <algorithm>

namespace {

// Keeps up to 24 characters whole; a longer id becomes its first 12, three dots and its last 8, so
// 32 characters show as 23.
QString shortId(const QString &id)
{
    return id.size() <= 24 ? id : id.left(12) + QStringLiteral("...") + id.right(8);
}

} // namespace

OAuth2ClientTableModel::OAuth2ClientTableModel(OAuth2Server *server, QObject *parent)
    : LineTableModel(parent)
    , m_server(server)
{
    setOwnSource(true);
    if (m_server) {
        // Queued when the REST API's threads register or remove a client.
        connect(m_server, &OAuth2Server::clientRegistered, this, [this] { update(Touch::everything()); });
        connect(m_server, &OAuth2Server::clientRemoved, this, [this] { update(Touch::everything()); });
    }
    reload();
}

void OAuth2ClientTableModel::setSearch(const QString &text)
{
    // Stored in lower case because computeLines() compares it with lowered names and ids; spaces
    // alone become empty and filter nothing.
    m_search = text.trimmed().toLower();
    reload();
}

QString OAuth2ClientTableModel::clientIdAt(int row) const
{
    return index(row, 0).data(ClientIdRole).toString();
}

QString OAuth2ClientTableModel::timeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QStringList OAuth2ClientTableModel::headers() const
{
    return {tr("Name"), tr("Client-ID"), tr("Berechtigungen"), tr("Weiterleitungs-URIs"), tr("Erstellt"),
            tr("Aktiv")};
}

QList<LineTableModel::Line> OAuth2ClientTableModel::computeLines() const
{
    if (!m_server)
        return {};
    QList<OAuth2Client> clients = m_server->clients();
    // The registry keeps no order; the oldest client comes first.
    std::sort(clients.begin(), clients.end(), [](const OAuth2Client &a, const OAuth2Client &b) {
        // The id breaks ties between equal creation times, so the order stays the same on each
        // reload.
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    });
    QList<Line> lines;
    for (const OAuth2Client &client : std::as_const(clients)) {
        if (!m_search.isEmpty() && !client.name.toLower().contains(m_search)
            && !client.id.toLower().contains(m_search))
            continue;
        Line line;
        line.key = client.id;
        Cell name = textCell(client.name);
        name.insert(ClientIdRole, client.id);
        Cell id = textCell(shortId(client.id));
        id.insert(Qt::ToolTipRole, client.id);
        QString uris = client.redirectUris.join(QStringLiteral(", "));
        // 47 characters plus three dots make exactly 50; the tooltip keeps the full list, one URI
        // per line.
        if (uris.size() > 50)
            uris = uris.left(47) + QStringLiteral("...");
        Cell redirects = textCell(uris);
        redirects.insert(Qt::ToolTipRole, client.redirectUris.join(QLatin1Char('\n')));
        // The view shows a badge over this cell; the text is for reading.
        Cell active;
        active.insert(ActiveRole, client.active);
        active.insert(Qt::AccessibleTextRole, client.active ? tr("Aktiv") : tr("Inaktiv"));
        line.cells = {name, id, textCell(client.scopes.join(QStringLiteral(", "))), redirects,
                      textCell(timeText(client.createdAt)), active};
        lines.append(line);
    }
    return lines;
}
