/*
 * Lets the user pick a day inside a booking's stay and emits that day at midnight with the
 * booking's id. The constructor limits the date input, and acceptSplit checks the result against
 * the stay's full start and end times before it emits and closes.
 */
#include "booking_ui/splitbookingdialog.h"

#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "booking_ui/recorddialogframe.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>

SplitBookingDialog::SplitBookingDialog(DataStore *store, const Booking *booking, QWidget *parent)
    : RecordFormDialog(store, booking, parent)
{
    setWindowTitle(tr("Buchung teilen"));
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptSplit(); });

    const QDate start = m_record.start_date.date();
    const QDate end = m_record.end_date.date();
    form->addRow(new QLabel(tr("Buchung wird am ausgewählten Datum geteilt.\n")
                                + tr("Anreise: %1\nAbreise: %2")
                                      .arg(start.toString(QStringLiteral("dd.MM.yyyy")),
                                           end.toString(QStringLiteral("dd.MM.yyyy"))),
                            this));
    m_splitDateEdit = new QDateEdit(this);
    m_splitDateEdit->setCalendarPopup(true);
    m_splitDateEdit->setDisplayFormat(FormInput::dayFormat());
    // Proposes the middle, rounded down: 5 nights from 10 March give 5 / 2 = 2, so 12 March.
    m_splitDateEdit->setDate(start.addDays(m_record.nights() / 2));
    // A one-night stay has no day in between. The maximum then falls on the arrival day and pulls
    // the minimum down with it, and acceptSplit refuses that day.
    m_splitDateEdit->setMinimumDate(start.addDays(1));
    m_splitDateEdit->setMaximumDate(end.addDays(-1));
    form->addRow(tr("Teilungsdatum:"), m_splitDateEdit);
}

void SplitBookingDialog::acceptSplit()
{
    const QDateTime split(m_splitDateEdit->date(), QTime(0, 0));
    if (split <= m_record.start_date || split >= m_record.end_date) {
        MessagePrompt::warning(this, tr("Ungültiges Datum"),
                               tr("Das Teilungsdatum muss zwischen Anreise und Abreise liegen."));
        return;
    }
    emit bookingSplitRequested(m_record.id, split);
    accept();
}
