/*
 * Builds a form for one booking group, fills it from the record when editing, and writes the input
 * back into that record on acceptance. The constructor sets up the widgets before loading, as
 * loading writes into them and searches the contact list. Accepting announces the finished record
 * by signal and then closes the dialog; nothing is written to the store here.
 */
#include "booking_ui/bookinggroupdialog.h"

#include "booking_ui/recorddialogframe.h"
#include "model/datastore.h"
#include "model/guestrepository.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

BookingGroupDialog::BookingGroupDialog(DataStore *store, const BookingGroup *group, QWidget *parent)
    : RecordFormDialog(store, group, parent)
{
    setWindowTitle(m_editing ? tr("Gruppe bearbeiten") : tr("Neue Gruppe"));
    setupUi();
    if (m_editing)
        loadGroup();
}

void BookingGroupDialog::setupUi()
{
    // The frame gets the accept step as a callback, so confirming runs acceptGroup rather than a
    // plain accept.
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptGroup(); });
    m_nameEdit = new QLineEdit(this);
    form->addRow(tr("Name:"), m_nameEdit);
    m_descriptionEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Beschreibung:"), m_descriptionEdit);
    m_typeCombo = new QComboBox(this);
    // The type is stored as the text shown.
    m_typeCombo->addItems({tr("Familiengruppe"), tr("Firmengruppe"), tr("Reisegruppe"), tr("Andere")});
    form->addRow(tr("Typ:"), m_typeCombo);
    m_contactCombo = new QComboBox(this);
    if (m_store) {
        // Each entry shows the guest's name and carries the guest's id as data, by which loadGroup
        // finds it and acceptGroup reads it back.
        for (const Guest &guest : m_store->guests())
            m_contactCombo->addItem(guestDisplayName(guest), guest.id);
    }
    form->addRow(tr("Kontakt:"), m_contactCombo);
    const QDate today = QDate::currentDate();
    m_startDateEdit = RecordDialogFrame::dateField(today, this);
    form->addRow(tr("Startdatum:"), m_startDateEdit);
    // A new group starts with a span of one week: opened on 3 March, it proposes 10 March as its
    // end.
    m_endDateEdit = RecordDialogFrame::dateField(today.addDays(7), this);
    form->addRow(tr("Enddatum:"), m_endDateEdit);
    m_notesEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Notizen:"), m_notesEdit);
}

void BookingGroupDialog::loadGroup()
{
    m_nameEdit->setText(m_record.name);
    m_descriptionEdit->setPlainText(m_record.description);
    m_notesEdit->setPlainText(m_record.notes);
    // A date edit ignores an invalid date, so a group without one keeps the default set in
    // setupUi.
    m_startDateEdit->setDate(m_record.start_date);
    m_endDateEdit->setDate(m_record.end_date);
    m_typeCombo->setCurrentText(m_record.group_type);
    const int contact = m_contactCombo->findData(m_record.contact_guest_id);
    if (contact >= 0)
        m_contactCombo->setCurrentIndex(contact);
}

void BookingGroupDialog::acceptGroup()
{
    // The record is changed in place: what the form has no field for stays as it was.
    m_record.name = m_nameEdit->text();
    m_record.description = m_descriptionEdit->toPlainText();
    m_record.group_type = m_typeCombo->currentText();
    // With no guests to choose from, 0 stands for no contact.
    m_record.contact_guest_id = m_contactCombo->count() > 0 ? m_contactCombo->currentData().toInt() : 0;
    m_record.start_date = m_startDateEdit->date();
    m_record.end_date = m_endDateEdit->date();
    m_record.notes = m_notesEdit->toPlainText();
    // Directly connected receivers get the record before the dialog closes.
    emit groupSaved(m_record);
    accept();
}
