#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One account of a person who works with the program.
class User
{
public:
    // Fixed underlying type: a code outside the four roles (from a form or an
    // older file) is a valid value that roleToString and roleDisplayName map
    // to the receptionist fallback, not undefined behaviour.
    enum Role : int { Admin = 0, Manager = 1, Receptionist = 2, ReadOnly = 3 };

    int id = 0;
    QString username;
    QString displayName;
    QString email;
    QString passwordHash;
    Role role = Receptionist;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime lastLogin;
    int failedLoginAttempts = 0;
    QDateTime lockedUntil;
    // A secret without the enabled flag is a set-up awaiting its first code.
    QString totpSecret;
    bool totpEnabled = false;
    // Stored as hashes (see UserManager); plain codes are only shown once.
    QStringList totpBackupCodes;
    // Last time step whose one-time code was accepted; a code of this step or
    // an earlier one is refused, so an observed code cannot be used again.
    qint64 totpLastUsedStep = 0;

    static QString roleToString(Role role);
    static Role roleFromString(const QString &text);
    static QString roleDisplayName(Role role);
    static QList<Role> allRoles();
    static QStringList allRoleDisplayNames();

    QString roleString() const { return roleToString(role); }
    QString roleName() const { return roleDisplayName(role); }

    bool canCreateBookings() const;
    bool canEditBookings() const;
    bool canDeleteBookings() const;
    bool canCreateInvoices() const;
    bool canManagePayments() const;
    bool canEditPrices() const;
    bool canSendEmails() const;
    bool canViewReports() const;
    bool canChangeSettings() const;
    bool canManageUsers() const;
    bool canExportData() const;

    // New password hashes are Argon2id in libsodium's string form
    // ("$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>"), made with at
    // least libsodium's interactive limits; empty when hashing failed (out
    // of memory). The older forms "pbkdf2_sha256$<iterations>$<salt hex>$
    // <key hex>" and "sha256$<salt>$<hex>" still verify; needsRehash() tells
    // the store to replace them, and Argon2id hashes made with lower
    // limits, at the next successful login.
    static QString hashPassword(const QString &password);
    static bool verifyPassword(const QString &password, const QString &storedHash);
    static bool needsRehash(const QString &storedHash);

    QJsonObject toJson() const;
    static User fromJson(const QJsonObject &json);
};
