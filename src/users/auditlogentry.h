/*
 * Defines the audit record and its action and entity codes. The codes index the name tables behind
 * the static conversion functions, and toJson and fromJson carry a record to disk and back.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The values are row numbers of the action table and may stand as numbers in stored entries, so a
// new action goes at the end, with its table row and a higher ActionCount.
enum class AuditAction {
    Create = 0, Update, Delete, View, Login, Logout, Export, Import, Print,
    SendEmail, PaymentReceived, PaymentDeleted, CheckIn, CheckOut, Cancel,
    StatusChange, Merge, Split, Move, SettingsChange, UserCreated, UserUpdated,
    UserDeleted, PasswordChanged, BackupCreated, BackupRestored
};

// The same holds for entities, their table and EntityCount.
enum class AuditEntity {
    Booking = 0, Guest, Room, RoomType, Property, Invoice, Offer, Confirmation,
    Payment, Service, Correspondence, EmailTemplate, InvoiceTemplate,
    LetterLayout, User, Settings, DataStore, PaymentPlan, BookingGroup,
    Package, Agent, BankStatement
};

// One record of the audit trail.
struct AuditLogEntry
{
    int id = 0;
    QDateTime timestamp;
    QString username;
    int userId = 0;
    AuditAction action = AuditAction::View;
    AuditEntity entity = AuditEntity::Booking;
    int entityId = 0;
    QString entityName;
    QString description;
    QString oldValue;
    QString newValue;
    QString ipAddress;
    QString sessionId;

    static QString actionDisplayName(AuditAction action);
    static QString entityDisplayName(AuditEntity entity);
    static QString actionToString(AuditAction action);
    static QString entityToString(AuditEntity entity);
    static AuditAction actionFromString(const QString &text);
    static AuditEntity entityFromString(const QString &text);

    // Must equal the number of enumerators; the tables and range checks rely on it.
    static constexpr int ActionCount = 26;
    static constexpr int EntityCount = 22;

    QString actionDisplayName() const { return actionDisplayName(action); }
    QString entityDisplayName() const { return entityDisplayName(entity); }

    QJsonObject toJson() const;
    static AuditLogEntry fromJson(const QJsonObject &json);
};
