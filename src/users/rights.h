#pragma once

#include <QString>

class User;
class UserManager;

// The commands that only some roles may run. The main window asks before
// it runs one, whichever button, menu entry or path led there.
enum class Right {
    ChangeSettings,
    ManageUsers,
    ViewAuditLog,
    BulkDeleteBookings,
    ImportBackup,
    NewProject,
    OpenProject,
    EditBookings,
    EditGuests,
    EditInvoices,
    EditPayments,
};

namespace Rights {

// Decided by the account's role through its permission predicates.
bool roleAllows(const User &user, Right right);

// The role may change none of the records (bookings, guests, invoices,
// payments): it only reads.
bool readsOnly(const User &user);

// True where accounts exist, or where the users file exists but cannot be
// read: then nobody works without logging in.
bool loginRequired(const UserManager &users);

// Without accounts every command is open; with accounts only the
// logged-in, active account whose role allows the command may run it.
bool allows(const UserManager &users, Right right);

// "Keine Berechtigung" and the sentence that tells who may.
QString refusalTitle();
QString refusalText(Right right);

} // namespace Rights
