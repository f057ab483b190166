/*
 * Decides whether the current account may run a command, and supplies the German sentence that
 * explains a refusal. allows() is the full decision: loginRequired() first, then a current and
 * active user, then the role mapping in roleAllows(). readsOnly() is derived from that same
 * mapping, so a changed case there changes its answer too. Nothing here keeps state. A new Right
 * needs a case in both switches, because the fallbacks refuse it and give an empty text.
 */
#include "users/rights.h"

#include "users/usermanager.h"

#include <QCoreApplication>

namespace Rights {

bool roleAllows(const User &user, Right right)
{
    switch (right) {
    case Right::ChangeSettings:
        return user.canChangeSettings();
    case Right::ManageUsers:
    case Right::ViewAuditLog:
        return user.canManageUsers();
    // Replacing the data throws every booking away, so it takes the same
    // right as deleting bookings.
    case Right::BulkDeleteBookings:
    case Right::ImportBackup:
    case Right::NewProject:
    case Right::OpenProject:
        return user.canDeleteBookings();
    case Right::EditBookings:
    case Right::EditGuests:
        return user.canEditBookings();
    case Right::EditInvoices:
        return user.canCreateInvoices();
    case Right::EditPayments:
        return user.canManagePayments();
    }
    // Reached only by a value without a case above, which is refused rather than let through.
    return false;
}

bool readsOnly(const User &user)
{
    // A further right that changes records belongs in this list too, or a role holding just that
    // one would still count as reading only.
    for (Right right : {Right::EditBookings, Right::EditGuests, Right::EditInvoices, Right::EditPayments}) {
        if (roleAllows(user, right))
            return false;
    }
    return true;
}

bool loginRequired(const UserManager &users)
{
    return users.hasUsers() || users.isUsersFileUnreadable();
}

bool allows(const UserManager &users, Right right)
{
    if (!loginRequired(users))
        return true;
    const User *user = users.currentUser();
    // The null check must come first, as nobody may be logged in. A deactivated administrator is
    // refused here before the role is even looked at.
    return user && user->isActive && roleAllows(*user, right);
}

QString refusalTitle()
{
    return QCoreApplication::translate("Rights", "Keine Berechtigung");
}

QString refusalText(Right right)
{
    switch (right) {
    case Right::ChangeSettings:
        return QCoreApplication::translate("Rights", "Nur Administratoren können die Einstellungen ändern.");
    case Right::ManageUsers:
        return QCoreApplication::translate("Rights", "Nur Administratoren können Benutzer verwalten.");
    case Right::ViewAuditLog:
        return QCoreApplication::translate("Rights", "Nur Administratoren können das Audit-Log einsehen.");
    case Right::BulkDeleteBookings:
        return QCoreApplication::translate("Rights", "Nur Administratoren und Manager können Buchungen löschen.");
    case Right::ImportBackup:
    case Right::NewProject:
    case Right::OpenProject:
        return QCoreApplication::translate("Rights",
                                           "Nur Administratoren und Manager können die Daten ersetzen.");
    case Right::EditBookings:
        return QCoreApplication::translate("Rights", "Mit Leserechten können Buchungen nicht geändert werden.");
    case Right::EditGuests:
        return QCoreApplication::translate("Rights", "Mit Leserechten können Gäste nicht geändert werden.");
    case Right::EditInvoices:
        return QCoreApplication::translate("Rights", "Mit Leserechten können Rechnungen nicht geändert werden.");
    case Right::EditPayments:
        return QCoreApplication::translate("Rights", "Mit Leserechten können Zahlungen nicht geändert werden.");
    }
    return QString();
}

} // namespace Rights
