/*
 * Turns the accounts of the store into table lines of text cells, with the account id as the key
 * that leads from a row back to its account. The store's changed() triggers refresh(), which
 * reports everything as touched, so no view has to ask for an update.
 */
#include "users_ui/userlistmodel.h"

#include "users/usermanager.h"

#include <QBrush>
#include <QColor>

UserListModel::UserListModel(UserManager *users, QObject *parent)
    : LineTableModel(parent)
    , m_users(users)
{
    setOwnSource(true);
    if (m_users)
        connect(m_users, &UserManager::changed, this, &UserListModel::refresh);
    reload();
}

int UserListModel::userIdAt(int row) const
{
    return keyAt(row).toInt();
}

void UserListModel::refresh()
{
    update(Touch::everything());
}

QStringList UserListModel::headers() const
{
    return {tr("ID"), tr("Benutzername"), tr("Anzeigename"), tr("Rolle"), tr("Status"), tr("Letzte Anmeldung")};
}

QList<LineTableModel::Line> UserListModel::computeLines() const
{
    QList<Line> lines;
    if (!m_users)
        return lines;
    for (const User &user : m_users->users()) {
        const bool locked = m_users->isLocked(user);
        QString status = user.isActive ? tr("Aktiv") : tr("Inaktiv");
        if (locked)
            status += tr(" (gesperrt)");
        const QString lastLogin = user.lastLogin.isValid()
                                      ? user.lastLogin.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                                      : tr("Nie");
        Line line{QString::number(user.id), {}};
        // The order must match the Column enum: StatusColumn indexes these cells below.
        for (const QString &text : {QString::number(user.id), user.username, user.displayName, user.roleName(),
                                    status, lastLogin})
            line.cells.append(textCell(text));
        // Inactive wins over locked: an account that is both reads "Inaktiv (gesperrt)" in gray,
        // and red is left to active accounts that are locked.
        if (!user.isActive)
            line.cells[StatusColumn].insert(Qt::ForegroundRole, QBrush(QColor(Qt::gray)));
        else if (locked)
            line.cells[StatusColumn].insert(Qt::ForegroundRole, QBrush(QColor(QStringLiteral("#E81123"))));
        lines.append(line);
    }
    return lines;
}
