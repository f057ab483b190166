/*
 * Finds overdue invoices, decides whether a further reminder is due, fills the reminder texts and
 * records reminders on the invoices. overdueInvoices() joins open invoices with their accounts,
 * bookings and guests into rows; dueReminders() filters these, and recordAllDue() passes them on
 * to recordReminder(). The level and date written there are what isReminderDue() reads the next
 * time, so recording one reminder holds back the following one. The timer takes the same path and
 * exists only when the service was given a store. The rules, names and templates are static and
 * work without one.
 */
#include "receivables/paymentreminderservice.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/guestgreeting.h"
#include "model/guestrepository.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {
// One hour; it applies until startAutoSweep() is given an interval above 0.
constexpr int kSweepIntervalMs = 60 * 60 * 1000;
}

PaymentReminderService::PaymentReminderService(DataStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Without a store m_timer stays null, which is why the sweep methods test it first. The timer
    // is set up here but not started.
    if (m_store) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kSweepIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &PaymentReminderService::onAutoSweepTimer);
    }
}

// ---- Sweep -------------------------------------------------------------------

void PaymentReminderService::startAutoSweep(int intervalMs, bool runNow)
{
    if (!m_timer)
        return;
    // Zero or less keeps the present interval, which may come from an earlier call. On a running
    // timer a new interval starts the wait afresh.
    if (intervalMs > 0)
        m_timer->setInterval(intervalMs);
    // The signal reports a real change of state only; a call while the timer runs can change the
    // interval but emits nothing here.
    if (!m_timer->isActive()) {
        m_timer->start();
        emit autoReminderStateChanged(true);
    }
    if (runNow)
        onAutoSweepTimer();
}

void PaymentReminderService::stopAutoSweep()
{
    if (!m_timer || !m_timer->isActive())
        return;
    m_timer->stop();
    emit autoReminderStateChanged(false);
}

bool PaymentReminderService::isAutoSweepActive() const
{
    return m_timer && m_timer->isActive();
}

void PaymentReminderService::onAutoSweepTimer()
{
    // Counted before recording, because a recorded reminder carries today's date and its row is no
    // longer due. `sent` falls short of this count when an invoice can't be updated.
    const int candidates = dueReminders(1).size();
    const int sent = recordAllDue();
    m_lastSweep = QDateTime::currentDateTime();
    m_lastSweepCount = sent;
    m_totalSent += sent;
    emit autoSweepFinished(sent, candidates, m_lastSweep);
}

// ---- Lists -------------------------------------------------------------------

QList<ReminderCandidate> PaymentReminderService::overdueInvoices() const
{
    QList<ReminderCandidate> result;
    if (!m_store)
        return result;
    // Runs parallel to `result`: entry i is the booking of row i. Both must grow together, and the
    // rows may not be reordered until the guests are filled in.
    QList<int> bookingOfRow;
    const QDate today = QDate::currentDate();
    m_store->invoicing().updateInvoicePaymentStates();
    // One pass over the payments for the whole run: money taken at the
    // booking counts toward its invoices.
    const InvoiceAccounts accounts = m_store->invoicing().accounts();
    const QList<Invoice> open = m_store->invoicing().openInvoices(accounts);

    for (const Invoice &invoice : open) {
        const InvoiceAccount account = accounts.of(invoice);
        if (!account.isOverdue(today))
            continue;
        ReminderCandidate row;
        row.invoiceId = invoice.id;
        row.invoiceNumber = invoice.invoice_number;
        row.totalAmount = invoice.totalAmount();
        row.openAmount = account.openAmount();
        row.dueDate = invoice.due_date.date();
        row.currentLevel = invoice.dunning_level;
        row.daysOverdue = daysOverdue(invoice, today);
        // Rows that aren't due stay in the list with the flag off: an invoice three days overdue
        // is shown, but its first reminder waits for day 7.
        row.due = isReminderDue(invoice, account, today);
        result.append(row);
        bookingOfRow.append(invoice.booking_id);
    }

    // Guests are found by a scan of the list; one pass for every row.
    const ModelData data = m_store->snapshot();
    // Starts with 0 for each booking needed, and the pass over the bookings puts in the guest. A
    // booking that is gone keeps 0, for which the guest lookup below normally finds nothing.
    QHash<int, int> guestOfBooking;
    for (int bookingId : std::as_const(bookingOfRow))
        guestOfBooking.insert(bookingId, 0);
    for (const Booking &booking : data.bookings) {
        auto it = guestOfBooking.find(booking.id);
        if (it != guestOfBooking.end())
            *it = booking.guest_id;
    }
    QSet<int> wantedGuests;
    for (int guestId : std::as_const(guestOfBooking))
        wantedGuests.insert(guestId);
    // The pointers lead into `data.guests`, so `data` must stay alive and unchanged until the rows
    // are filled.
    QHash<int, const Guest *> guests;
    for (const Guest &guest : data.guests) {
        if (wantedGuests.contains(guest.id))
            guests.insert(guest.id, &guest);
    }
    for (qsizetype i = 0; i < result.size(); ++i) {
        ReminderCandidate &row = result[i];
        const Guest *guest = guests.value(guestOfBooking.value(bookingOfRow.at(i)));
        row.guestName = guest ? guestDisplayName(*guest) : QString();
        row.letterName = guest ? GuestGreeting::naturalName(*guest) : QString();
        row.greeting = guest ? GuestGreeting::formal(guest) : QString();
        row.guestEmail = guest ? guest->email : QString();
    }

    // Comes last because the rows were matched to their bookings by position. Being stable, the
    // sort leaves equally overdue invoices in the order of the open list.
    std::stable_sort(result.begin(), result.end(), [](const ReminderCandidate &a, const ReminderCandidate &b) {
        return a.daysOverdue > b.daysOverdue;
    });
    return result;
}

QList<ReminderCandidate> PaymentReminderService::dueReminders(int minDaysOverdue) const
{
    QList<ReminderCandidate> result;
    for (const ReminderCandidate &row : overdueInvoices()) {
        // A due row is at least 7 days overdue already, so a minimum of 7 or less filters out
        // nothing more.
        if (row.due && row.daysOverdue >= minDaysOverdue)
            result.append(row);
    }
    return result;
}

// ---- The dunning rule --------------------------------------------------------

int PaymentReminderService::daysOverdue(const Invoice &invoice, const QDate &today)
{
    // An invoice due today or without a valid due date counts 0 days and so never becomes due for
    // a reminder. Due on 1 March, it counts 3 on 4 March.
    if (!invoice.due_date.isValid() || invoice.due_date.date() >= today)
        return 0;
    return int(invoice.due_date.date().daysTo(today));
}

bool PaymentReminderService::isReminderDue(const Invoice &invoice, const InvoiceAccount &account, const QDate &today)
{
    if (account.openCents() <= 0)
        return false;
    const int days = daysOverdue(invoice, today);
    if (days <= 0)
        return false;
    // Holds back a reminder even when the level's threshold has long passed: if the first one went
    // out on day 30, the second waits until day 44, not day 21. An invoice without a reminder date
    // isn't held.
    if (invoice.last_reminder_date.isValid()
        && invoice.last_reminder_date.date().daysTo(today) < reminderIntervalDays())
        return false;
    // At level 0 the threshold is 7 days, at level 2 it is 2 * 14 + 7 = 35. Level 3 stays at 49,
    // so further reminders remain possible every 14 days. The bounds keep a stored level outside 0
    // to 3 from shifting the threshold.
    const int level = std::clamp(invoice.dunning_level, 0, MaxLevel);
    return days >= level * reminderIntervalDays() + firstReminderDays();
}

int PaymentReminderService::nextLevel(int currentLevel)
{
    // 0 becomes 1 and 3 stays 3; a negative stored level also gives 1.
    return std::clamp(currentLevel + 1, 1, MaxLevel);
}

int PaymentReminderService::nextLevel(const Invoice &invoice)
{
    return nextLevel(invoice.dunning_level);
}

int PaymentReminderService::levelToRecord(const ReminderCandidate &candidate)
{
    if (candidate.due)
        return nextLevel(candidate.currentLevel);
    // A row at level 0 that isn't due yet is recorded as 1, while one at level 2 stays at 2.
    return std::clamp(candidate.currentLevel, 1, MaxLevel);
}

// ---- Names and colours -------------------------------------------------------

QString PaymentReminderService::levelName(int level)
{
    switch (level) {
    case 1: return tr("1. Zahlungserinnerung");
    case 2: return tr("2. Zahlungserinnerung (Mahnung)");
    case 3: return tr("3. Zahlungserinnerung (Letzte Mahnung)");
    // Covers level 0 and any value outside 1 to 3.
    default: return tr("Keine Erinnerung");
    }
}

QColor PaymentReminderService::levelColor(int level)
{
    switch (level) {
    case 1: return QColor(255, 193, 7);
    case 2: return QColor(255, 152, 0);
    case 3: return QColor(244, 67, 54);
    default: return QColor(158, 158, 158);
    }
}

// ---- Texts -------------------------------------------------------------------

QList<ReminderTemplate> PaymentReminderService::reminderTemplates()
{
    // The bracketed placeholders must match the replace calls in reminderSubject() and
    // fillPlaceholders() letter for letter; one without such a call would stay in the finished
    // text.
    const QString greeting = tr("Sehr geehrte/r [NAME],");
    // The house's name is added under the closing when a text is filled.
    const QString closing = tr("Mit freundlichen Grüßen");
    const QString nl(QLatin1Char('\n'));

    // The values follow the member order of ReminderTemplate, so a member added in between would
    // shift them. The last is the fee in euros, which recordReminder() also reads.
    ReminderTemplate first{
        1, tr("Zahlungserinnerung zu Rechnung [RECHNUNGSNR]"), greeting,
        tr("wir erlauben uns, Sie freundlich an die Zahlung unserer Rechnung [RECHNUNGSNR] zu erinnern.") + nl
            + tr("Der offene Betrag in Höhe von [BETRAG] war zum [FAELLIGKEIT] fällig.") + nl
            + tr("Sollten Sie die Zahlung bereits veranlasst haben, betrachten Sie dieses Schreiben bitte als gegenstandslos."),
        closing, 0.0};
    ReminderTemplate second{
        2, tr("2. Zahlungserinnerung – Rechnung [RECHNUNGSNR]"), greeting,
        tr("trotz unserer ersten Zahlungserinnerung haben wir bislang keinen Zahlungseingang für die Rechnung [RECHNUNGSNR] verzeichnen können.") + nl
            + tr("Der offene Betrag in Höhe von [BETRAG] ist nun seit [TAGE_UEBERFAELLIG] Tagen überfällig.") + nl
            + tr("Wir bitten Sie, den Betrag innerhalb der nächsten 7 Tage zu begleichen.") + nl
            + tr("Nach Ablauf dieser Frist behalten wir uns vor, Mahngebühren in Höhe von [MAHNGEBUEHR] zu erheben."),
        closing, 5.0};
    ReminderTemplate third{
        3, tr("Letzte Zahlungserinnerung – Rechnung [RECHNUNGSNR]"), greeting,
        tr("trotz wiederholter Mahnungen ist der offene Betrag in Höhe von [BETRAG] für die Rechnung [RECHNUNGSNR] weiterhin nicht eingegangen.") + nl
            + tr("Die Rechnung ist nun seit [TAGE_UEBERFAELLIG] Tagen überfällig.") + nl
            + tr("Dies ist unsere letzte freundliche Aufforderung zur Zahlung innerhalb von 7 Tagen.") + nl
            + tr("Bei weiterem Zahlungsverzug werden wir gezwungen sein, das Inkasso einzuleiten.") + nl
            + tr("Eine Mahngebühr von [MAHNGEBUEHR] wurde bereits hinzugefügt."),
        closing, 10.0};
    return {first, second, third};
}

ReminderTemplate PaymentReminderService::templateForLevel(int level)
{
    for (const ReminderTemplate &t : reminderTemplates()) {
        if (t.level == level)
            return t;
    }
    // An unknown level gives empty texts and a fee of 0, so the subject comes out empty and
    // recording sets no fee.
    return ReminderTemplate();
}

QString PaymentReminderService::formatAmount(double euros) const
{
    return CurrencyFormat::fromDataStore(m_store).format(euros);
}

QString PaymentReminderService::reminderSubject(const ReminderCandidate &candidate, int level) const
{
    QString subject = templateForLevel(level).subject;
    subject.replace(QLatin1String("[RECHNUNGSNR]"), candidate.invoiceNumber);
    subject.replace(QLatin1String("[BETRAG]"), formatAmount(candidate.openAmount));
    return subject;
}

QString PaymentReminderService::fillPlaceholders(const ReminderCandidate &candidate, int level) const
{
    const ReminderTemplate t = templateForLevel(level);
    // The guest's own greeting stands in for the template's greeting line;
    // without a guest the line keeps its placeholder for the user to fill.
    QString greeting = t.greeting.isEmpty() || candidate.greeting.isEmpty() ? t.greeting : candidate.greeting;
    QString body = t.body;
    QString closing = t.closing;
    // The signature is added before [NAME] is replaced, so the replacement covers it too. An empty
    // closing gets no signature.
    if (!closing.isEmpty())
        closing += QLatin1Char('\n') + GuestGreeting::signature(m_store ? m_store->settings(ModelData::SenderSettings)
                                                                         : QVariantMap());
    // With no name the placeholder stays visible instead of leaving a gap in the text.
    if (!candidate.letterName.isEmpty()) {
        for (QString *text : {&greeting, &body, &closing})
            text->replace(QLatin1String("[NAME]"), candidate.letterName);
    }
    body.replace(QLatin1String("[RECHNUNGSNR]"), candidate.invoiceNumber);
    body.replace(QLatin1String("[BETRAG]"), formatAmount(candidate.openAmount));
    body.replace(QLatin1String("[FAELLIGKEIT]"), candidate.dueDate.toString(QStringLiteral("dd.MM.yyyy")));
    body.replace(QLatin1String("[TAGE_UEBERFAELLIG]"), QString::number(candidate.daysOverdue));
    body.replace(QLatin1String("[MAHNGEBUEHR]"), formatAmount(t.fee));
    return greeting + QStringLiteral("\n\n") + body + QStringLiteral("\n\n") + closing;
}

// ---- Recording ---------------------------------------------------------------

bool PaymentReminderService::recordReminder(int invoiceId, int level)
{
    if (!m_store || invoiceId <= 0)
        return false;
    const Invoice *stored = m_store->invoicing().invoiceById(invoiceId);
    if (!stored)
        return false;
    // The changes are made on a copy and reach the store through updateInvoice(), whose result is
    // returned.
    Invoice invoice = *stored;
    // The level is taken as given, so it can also go down; whether a reminder is due isn't checked
    // here.
    invoice.dunning_level = std::clamp(level, 0, MaxLevel);
    const QDateTime now = QDateTime::currentDateTime();
    invoice.last_reminder_date = now;
    invoice.reminder_history.append(now);
    const qint64 fee = Money::fromEuros(templateForLevel(level).fee);
    // Both amounts are in cents, so 5.0 euros become 500. Level 1 has no fee and leaves the field
    // alone. A fee above the tolerance is kept, even if the new level's fee is higher.
    if (fee > InvoiceAccount::ToleranceCents && invoice.dunning_fees <= InvoiceAccount::ToleranceCents)
        invoice.dunning_fees = fee;
    return m_store->invoicing().updateInvoice(invoice);
}

bool PaymentReminderService::recordNextReminder(int invoiceId)
{
    if (!m_store || invoiceId <= 0)
        return false;
    const Invoice *stored = m_store->invoicing().invoiceById(invoiceId);
    if (!stored)
        return false;
    // Climbs without asking whether a reminder is due, unlike levelToRecord(): two calls on the
    // same day raise level 0 to 2.
    return recordReminder(invoiceId, nextLevel(*stored));
}

int PaymentReminderService::recordAllDue()
{
    int recorded = 0;
    // The list is complete before the first reminder is recorded, so the updates don't disturb the
    // loop. An invoice that fails isn't counted and the others still go ahead. A second run
    // straight afterwards passes over those recorded, as their date is today's.
    for (const ReminderCandidate &row : dueReminders(1)) {
        if (recordReminder(row.invoiceId, nextLevel(row.currentLevel)))
            ++recorded;
    }
    return recorded;
}
