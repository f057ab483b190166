#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class DataStore;
class InvoiceAccount;
class QTimer;
struct Invoice;

// One row of the dunning list.
struct ReminderCandidate {
    int invoiceId = 0;
    QString invoiceNumber;
    QString guestName;   // for the list: "Nachname, Vorname"; empty when the booking or its guest is gone
    QString letterName;  // first name first, for [NAME] in a text
    QString greeting;    // the guest's greeting line
    QString guestEmail;
    double totalAmount = 0.0; // euros
    double openAmount = 0.0;  // euros, never below 0
    QDate dueDate;
    int currentLevel = 0;     // 0: no reminder yet, up to 3
    int daysOverdue = 0;
    bool due = false;         // a reminder is due now
};

// The built-in text of one dunning level.
struct ReminderTemplate {
    int level = 0;
    QString subject;
    QString greeting;
    QString body;
    QString closing;
    double fee = 0.0; // euros
};

// The dunning rules: which open invoices are overdue, whether a reminder
// is due and at which of three levels, the reminder texts, and recording
// a reminder on the invoice (level, date, history, fee). Nothing is mailed
// or printed; a recorded reminder is all that sending means here.
class PaymentReminderService : public QObject
{
    Q_OBJECT
public:
    explicit PaymentReminderService(DataStore *store, QObject *parent = nullptr);

    static int firstReminderDays() { return 7; }
    static int reminderIntervalDays() { return 14; }
    static constexpr int MaxLevel = 3;

    // The hourly sweep; nothing in the program starts it.
    void startAutoSweep(int intervalMs = 0, bool runNow = false);
    void stopAutoSweep();
    bool isAutoSweepActive() const;

    // Open invoices due before today, most overdue first.
    QList<ReminderCandidate> overdueInvoices() const;
    // The rows of overdueInvoices() that are due and at least that overdue.
    QList<ReminderCandidate> dueReminders(int minDaysOverdue = 1) const;

    // Due once the level's threshold (7, 21, 35, 49 days) is reached; a
    // reminder of the last 14 days always holds the next one. Never for an
    // invoice whose account has nothing open (paid, also on its booking,
    // or cancelled).
    static bool isReminderDue(const Invoice &invoice, const InvoiceAccount &account,
                              const QDate &today = QDate::currentDate());
    static int daysOverdue(const Invoice &invoice, const QDate &today = QDate::currentDate());
    // Level + 1, at most 3.
    static int nextLevel(const Invoice &invoice);
    static int nextLevel(int currentLevel);
    // The level a reminder of this row is recorded at: the next one when
    // it is due, else again the current one (at least the first), so that
    // sending a held row early does not climb a level.
    static int levelToRecord(const ReminderCandidate &candidate);

    static QString levelName(int level);
    static QColor levelColor(int level);

    QString reminderSubject(const ReminderCandidate &candidate, int level) const;
    QString fillPlaceholders(const ReminderCandidate &candidate, int level) const;

    // Sets the level (bounded to 0..3), stamps the reminder and sets the
    // level's fee when the invoice has none yet; fees are never added up.
    bool recordReminder(int invoiceId, int level);
    bool recordNextReminder(int invoiceId);
    // Records every due row at its next level; the number recorded.
    int recordAllDue();

    static QList<ReminderTemplate> reminderTemplates();
    static ReminderTemplate templateForLevel(int level);

    // In the store's currency format.
    QString formatAmount(double euros) const;

signals:
    void autoSweepFinished(int sentCount, int candidateCount, const QDateTime &timestamp);
    void autoReminderStateChanged(bool running);

public slots:
    void onAutoSweepTimer();

private:
    DataStore *m_store = nullptr;
    QTimer *m_timer = nullptr;
    int m_totalSent = 0;
    QDateTime m_lastSweep;
    int m_lastSweepCount = 0;
};
