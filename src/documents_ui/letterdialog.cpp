/*
 * Lets the user write a letter to a booking's guest and preview, print, mail or store it. The
 * constructor builds the form, of which the date, subject and body are read back; the sender,
 * layout and template boxes hold one fixed entry each. documentHtml joins those three inputs with
 * the records around the booking, and preview and print both use it, while createEmail sends the
 * body as text. saveLetter is the one action that stores the letter, emits letterSaved and closes
 * the dialog. The recipients table is for display: the mail address is looked up afresh by guest
 * id.
 */
#include "documents_ui/letterdialog.h"
#include "documents_ui/documenteditorframe.h"
#include "documents_ui/documentlinesmodel.h"

#include "documents/documentparts.h"
#include "documents/documentprinter.h"
#include "documents/letterdocumenthtml.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/mailprogram.h"
#include "documents_ui/mailsending.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "ui/forminput.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

// The booking is copied, but existing is kept as a pointer and read again on saving, so it must
// outlive the dialog. Passing one makes saveLetter update that record instead of adding another.
LetterDialog::LetterDialog(DataStore *store, const Booking &booking, QWidget *parent, Correspondence *existing)
    : QDialog(parent)
    , m_store(store)
    , m_booking(booking)
    , m_existing(existing)
    , m_editing(existing != nullptr)
{
    setWindowTitle(QStringLiteral("Brief erstellen für Buchung %1").arg(booking.id));
    setMinimumSize(900, 700);
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    // Makes a box with a single entry. The boxes are not kept in members, because no later code
    // asks for their choice.
    const auto combo = [](const QString &entry) {
        auto *box = new QComboBox;
        box->addItem(entry);
        return box;
    };
    // The sender the page and the mail carry: the house's sender address.
    const QString house =
        DocumentParts::settingsGroup(store, ModelData::SenderSettings).value(QStringLiteral("company")).toString().trimmed();
    form->addRow(QStringLiteral("Absender:"),
                 combo(house.isEmpty() ? QStringLiteral("Keine Absenderadresse eingerichtet (Einstellungen > Absenderadresse)")
                                       : house));
    form->addRow(QStringLiteral("Brieflayout:"), combo(QStringLiteral("Layout des Absenders")));
    form->addRow(QStringLiteral("Vorlage:"), combo(QStringLiteral("Es sind noch keine Vorlagen erstellt worden")));
    layout->addLayout(form);

    auto *recipientLabel = new QLabel(QStringLiteral("Empfänger:"));
    recipientLabel->setProperty("variant", QStringLiteral("subtitle"));
    layout->addWidget(recipientLabel);
    // The booking's guest as the guest card stands now.
    auto *recipients = new DocumentLinesModel(
        {QStringLiteral("Name"), QStringLiteral("Briefanrede"), QStringLiteral("E-Mail"), QStringLiteral("Sprache")},
        {ModelChange::Guest},
        [store, guestId = booking.guest_id] {
            // Looked up by id on each run rather than captured as a pointer, so an edited guest
            // shows the new data and a deleted one yields an empty table. The store is captured as
            // a pointer and must outlive the model.
            const Guest *guest = store ? store->guestService().guestById(guestId) : nullptr;
            if (!guest)
                return QList<LineTableModel::Line>();
            return QList<LineTableModel::Line>{DocumentLinesModel::textLine(
                QString::number(guest->id), {QStringLiteral("%1, %2").arg(guest->last_name, guest->first_name),
                                             GuestGreeting::formal(guest), guest->email, QStringLiteral("Deutsch")})};
        },
        this);
    recipients->follow(store);
    m_recipients = new QTableView;
    m_recipients->setModel(recipients);
    m_recipients->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recipients->setAlternatingRowColors(true);
    // With no guest the columns keep their default widths.
    if (recipients->rowCount() > 0)
        m_recipients->resizeColumnsToContents();
    layout->addWidget(m_recipients);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Datum:")));
    m_date = new QDateEdit(QDate::currentDate());
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(FormInput::dayFormat());
    dateRow->addWidget(m_date);
    dateRow->addWidget(new QLabel(QStringLiteral("Betreffzeile:")));
    m_subject = new QLineEdit;
    dateRow->addWidget(m_subject);
    layout->addLayout(dateRow);

    layout->addWidget(new QLabel(QStringLiteral("Text:")));
    m_body = new QTextEdit;
    // Formatting reaches the printed page through documentHtml; saving and mailing take the plain
    // text and drop it.
    m_body->setAcceptRichText(true);
    layout->addWidget(m_body);

    // The menu and the preview button hold callbacks on this dialog, so they read the form at the
    // moment of the click, not as it is now.
    layout->addLayout(DocumentEditorFrame::buttonRow(this, {QStringLiteral("Aktion ▾"), false}, createActionMenu(),
                                                     [this] { previewLetter(); }));
}

// Built in the constructor, before setMailOpener can be called. That is fine because createEmail
// looks at m_mailOpener only when it runs.
QMenu *LetterDialog::createActionMenu()
{
    DocumentEditorFrame::Actions actions;
    actions.print = [this] { printLetter(); };
    actions.email = [this] { createEmail(); };
    actions.save = [this] { saveLetter(); };
    return DocumentEditorFrame::actionMenu(this, actions);
}

// Generated anew on each call, so a preview and a later print each show the form as it stands
// then.
QString LetterDialog::documentHtml() const
{
    LetterDocumentHtml::Records records = LetterDocumentHtml::around(m_store, m_booking);
    // These three replace whatever the records around the booking hold, so they must be set after
    // that call.
    records.date = m_date->date();
    records.subject = m_subject->text();
    records.bodyHtml = LetterDocumentHtml::paperBody(*m_body->document());
    return LetterDocumentHtml::generate(records);
}

void LetterDialog::saveLetter()
{
    // Editing starts from a copy of the existing record, so fields not set below, such as its
    // type, survive. The caller's own record is not changed; the new state arrives through
    // letterSaved.
    Correspondence record = m_editing ? *m_existing : Correspondence();
    if (!m_editing)
        record.type = QStringLiteral("Brief");
    record.booking_id = m_booking.id;
    // A letter without a subject is stored under "Brief", so the entry has a title.
    record.subject = m_subject->text().isEmpty() ? QStringLiteral("Brief") : m_subject->text();
    record.content = m_body->toPlainText();
    // The form knows only a day, so the time is fixed at midnight.
    record.date = QDateTime(m_date->date(), QTime(0, 0));
    if (m_store) {
        bool stored = false;
        if (m_editing) {
            stored = m_store->records().updateCorrespondence(record);
        } else {
            // The new id is put into the record before the signal, so receivers can find the
            // stored letter by it. An id of 0 or less counts as failure.
            record.id = m_store->records().addCorrespondence(record);
            stored = record.id > 0;
        }
        if (!stored) {
            MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Speichern."));
            // Leaves the dialog open, so the typed letter is not lost and saving can be tried
            // again.
            return;
        }
        // Emitted only after the store took the record, and before the message and accept, so
        // directly connected receivers run while the dialog is still open.
        emit letterSaved(record);
    }
    MessagePrompt::information(this, QStringLiteral("Erfolg"), QStringLiteral("Brief wurde gespeichert."));
    accept();
}

void LetterDialog::previewLetter()
{
    if (!m_store)
        return;
    DocumentPrintDialogs::preview(DocumentPrinter(m_store), documentHtml(), this);
}

void LetterDialog::printLetter()
{
    if (!m_store)
        return;
    DocumentPrintDialogs::print(DocumentPrinter(m_store), documentHtml(), this);
}

// Neither stores the letter nor closes the dialog, whatever the outcome; keeping it as
// correspondence takes a separate save.
void LetterDialog::createEmail()
{
    if (!m_store)
        return;
    const QString address = MailProgram::checkedGuestAddress(this, m_store, m_booking.guest_id);
    // checkedGuestAddress has already told the user what is wrong, so no second message follows.
    if (address.isEmpty())
        return;
    const QString typed = m_subject->text().trimmed();
    // Blanks alone count as no subject. For booking 42 the mail then reads "Brief zu Buchung #42".
    const QString subject = typed.isEmpty() ? QStringLiteral("Brief zu Buchung #%1").arg(m_booking.id) : typed;
    // The guest exists at this point, since a missing one would have given an empty address above.
    const QString body = MailSending::guestMailBody(m_store->guestService().guestById(m_booking.guest_id),
                                                    m_store->settings(ModelData::SenderSettings),
                                                    m_body->toPlainText());
    const QVariantMap settings = m_store->settings(ModelData::EmailSettings);
    if (!MailSending::isConfigured(settings)) {
        // Only then the desktop's program, which sends on its own, if at all.
        if (MailProgram::open(MailProgram::url(address, subject, body), m_mailOpener))
            MessagePrompt::information(this, QStringLiteral("E-Mail"),
                                       QStringLiteral("Es ist kein SMTP-Server eingerichtet (Einstellungen > E-Mail). "
                                                      "Der Brief wurde an das Mail-Programm des Systems übergeben "
                                                      "und wird erst von dort gesendet."));
        else
            MessagePrompt::warning(this, QStringLiteral("E-Mail"),
                                   QStringLiteral("Es ist kein SMTP-Server eingerichtet (Einstellungen > E-Mail), und "
                                                  "das Mail-Programm des Systems ließ sich nicht öffnen. Der Brief "
                                                  "wurde nicht gesendet."));
        return;
    }
    // The empty path means no attachment: the mail carries the letter as its text, not as a PDF.
    if (MailSending::send(settings, address, subject, body, QString()))
        MessagePrompt::information(this, QStringLiteral("E-Mail"), QStringLiteral("Brief per E-Mail gesendet."));
    else
        MessagePrompt::warning(this, QStringLiteral("E-Mail"),
                               QStringLiteral("SMTP-Versand fehlgeschlagen. Bitte die E-Mail-Einstellungen prüfen."));
}
