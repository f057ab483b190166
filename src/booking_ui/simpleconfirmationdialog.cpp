/*
 * Asks for the number, issue date and notes of a confirmation. On OK it packs them into a new
 * Confirmation tied to the booking's id and emits it; the booking itself is left unchanged.
 */
#include "booking_ui/simpleconfirmationdialog.h"

#include "booking_ui/recorddialogframe.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

// The base class copies the booking, so the reference need not outlive this call. m_editing is
// true here because a record is given, although the confirmation is a new one.
SimpleConfirmationDialog::SimpleConfirmationDialog(DataStore *store, const Booking &booking, QWidget *parent)
    : RecordFormDialog(store, &booking, parent)
{
    setWindowTitle(tr("Bestätigung erstellen"));
    setupUi();
}

void SimpleConfirmationDialog::setupUi()
{
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptConfirmation(); });
    m_numberEdit = new QLineEdit(this);
    form->addRow(tr("Bestätigungsnummer:"), m_numberEdit);
    m_issueDateEdit = RecordDialogFrame::dateField(QDate::currentDate(), this);
    form->addRow(tr("Ausstellungsdatum:"), m_issueDateEdit);
    m_notesEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Notizen:"), m_notesEdit);
}

void SimpleConfirmationDialog::acceptConfirmation()
{
    Confirmation confirmation;
    confirmation.booking_id = m_record.id;
    confirmation.confirmation_number = m_numberEdit->text();
    // The field holds a day only, so the time is set to midnight.
    confirmation.issue_date = QDateTime(m_issueDateEdit->date(), QTime(0, 0));
    confirmation.notes = m_notesEdit->toPlainText();
    emit confirmationSaved(confirmation);
    accept();
}
