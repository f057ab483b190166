#pragma once

#include "ui/linetablemodel.h"

class UserManager;

// The accounts of the user store, one line each keyed by the account id.
// It follows the store's changed(), wherever the change was made; rows
// that stayed keep their place.
class UserListModel : public LineTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, UserNameColumn, DisplayNameColumn, RoleColumn, StatusColumn, LastLoginColumn };

    explicit UserListModel(UserManager *users, QObject *parent = nullptr);

    // The account a row shows, 0 outside.
    int userIdAt(int row) const;
    // Reads the accounts again.
    void refresh();

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

private:
    UserManager *m_users = nullptr;
};
