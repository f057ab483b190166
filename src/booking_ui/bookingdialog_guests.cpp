// The page "Gäste / Gruppe" of an existing booking: its main guest, the
// further guests of the stay and the registration form.

#include "booking_ui/bookingdialog.h"
#include "booking_ui/bookingguestlistmodel.h"
#include "booking_ui/guestlines.h"
#include "booking_ui/guestchooser.h"
#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "documents/documentfont.h"
#include "foundation/atomicfile.h"
#include "foundation/html.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/widgethelpers.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

// The main guest's box is a snapshot in labels and is left out when no store or guest is found;
// the rest of the page is built all the same. The further guests come from guestsModel instead.
QWidget *BookingDialog::createGuestsTab(QWidget *parent)
{
    // Reset before the early return, since selectedAdditionalGuestId() takes a null table to mean
    // that the page has no list.
    additionalGuestsTable = nullptr;

    QVBoxLayout *layout = nullptr;
    QWidget *page = storedBookingPage(parent, editMode, tr("Bitte speichern Sie zuerst die Buchung."), &layout);
    if (!layout)
        return page;

    if (const Guest *guest = dataStore ? std::as_const(*dataStore).guestService().guestById(booking.guest_id) : nullptr) {
        auto *mainBox = new QGroupBox(tr("Hauptgast"), page);
        auto *form = new QFormLayout(mainBox);
        form->addRow(tr("Name:"), new QLabel(GuestLines::fullName(*guest), mainBox));
        form->addRow(tr("E-Mail:"), new QLabel(GuestLines::orDash(guest->email), mainBox));
        form->addRow(tr("Telefon:"), new QLabel(GuestLines::orDash(guest->phone), mainBox));
        form->addRow(tr("Adresse:"), new QLabel(GuestLines::addressLine(*guest), mainBox));
        layout->addWidget(mainBox);
    }

    // Must run before setModel(), because guestsModel is null until the records are followed. The
    // view does not take ownership of the model, so the model survives when this page is built
    // anew.
    followRecords();
    auto *furtherBox = new QGroupBox(tr("Weitere Gäste"), page);
    auto *furtherLayout = new QVBoxLayout(furtherBox);
    additionalGuestsTable = new QTableView(furtherBox);
    additionalGuestsTable->setModel(guestsModel);
    additionalGuestsTable->horizontalHeader()->setStretchLastSection(true);
    additionalGuestsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into; an entry changes only through the buttons below, which act on
    // the current row.
    additionalGuestsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    furtherLayout->addWidget(additionalGuestsTable);

    auto *buttons = new QHBoxLayout;
    auto *addButton = new QPushButton(tr("Gast hinzufügen"), furtherBox);
    auto *editButton = new QPushButton(tr("Bearbeiten"), furtherBox);
    auto *removeButton = new QPushButton(tr("Entfernen"), furtherBox);
    connect(addButton, &QPushButton::clicked, this, &BookingDialog::addAdditionalGuest);
    connect(editButton, &QPushButton::clicked, this, &BookingDialog::editAdditionalGuest);
    connect(removeButton, &QPushButton::clicked, this, &BookingDialog::removeAdditionalGuest);
    buttons->addWidget(addButton);
    buttons->addWidget(editButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    furtherLayout->addLayout(buttons);
    layout->addWidget(furtherBox);

    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    auto *printButton = new QPushButton(tr("Meldeschein drucken"), page);
    connect(printButton, &QPushButton::clicked, this, &BookingDialog::printRegistrationForm);
    printRow->addWidget(printButton);
    layout->addLayout(printRow);
    layout->addStretch();

    // A single fit to the rows present now. It needs the model to be set, and rows added later do
    // not widen the columns.
    additionalGuestsTable->resizeColumnsToContents();
    return page;
}

// Only opens the chooser. The entry is made in the callback, once a guest has been picked.
void BookingDialog::addAdditionalGuest()
{
    if (!editMode || !dataStore)
        return;

    GuestChooser::Request request;
    request.store = dataStore;
    request.editor = this;
    request.bookingId = booking.id;
    request.bookingLabel = windowTitle();
    // Only a guest the user picks joins the stay; a guest merely saved in
    // the window (its auto-save included) does not.
    QPointer<BookingDialog> self(this);
    // The callback may run when the dialog is already gone. The QPointer is null then, so it is
    // tested before any member is read, and the body goes through self for the same reason. A
    // guest with an id of 0 or below has no record to link and is ignored.
    windowServices.chooseGuest(request, [self](const Guest &guest) {
        if (!self || guest.id <= 0 || !self->dataStore)
            return;
        BookingGuest entry;
        entry.booking_id = self->booking.id;
        entry.guest_id = guest.id;
        entry.is_main_guest = false;
        // The period comes from the working copy at the moment of the choice, not from when the
        // chooser was opened. A stay from 3 to 7 May gives an entry from 3 to 7 May, which
        // editAdditionalGuest() can then narrow for this guest alone.
        entry.check_in_date = self->booking.start_date.date();
        entry.check_out_date = self->booking.end_date.date();
        self->dataStore->guestService().addBookingGuest(entry);
    });
}

// A result above 0 also tells the caller that dataStore is set, so the callers use the store
// without testing it again.
int BookingDialog::selectedAdditionalGuestId()
{
    if (!editMode || !dataStore || !additionalGuestsTable)
        return 0;
    // The current index counts here, not the selection.
    const QModelIndex current = additionalGuestsTable->currentIndex();
    if (!current.isValid()) {
        MessagePrompt::information(this, tr("Info"), tr("Bitte wählen Sie einen Gast aus."));
        return 0;
    }
    // A row whose guest is gone offers nothing to edit.
    return current.siblingAtColumn(0).data().isValid() ? guestsModel->idAt(current.row()) : 0;
}

void BookingDialog::editAdditionalGuest()
{
    const int entryId = selectedAdditionalGuestId();
    // The store is touched only for an id above 0. The entry is looked up afresh, and one that no
    // longer exists ends the edit without a message.
    const BookingGuest *stored = entryId > 0 ? std::as_const(*dataStore).guestService().bookingGuestById(entryId) : nullptr;
    if (!stored)
        return;
    // A copy, so that the fields the form does not show, such as the booking and guest ids, go
    // back unchanged. It also avoids holding a pointer into the store while exec() runs its event
    // loop.
    BookingGuest entry = *stored;
    const Guest *guest = std::as_const(*dataStore).guestService().guestById(entry.guest_id);

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Gast bearbeiten"));
    dialog.setMinimumWidth(400);
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    form->addRow(tr("Gast:"), new QLabel(guest ? GuestLines::fullName(*guest) : tr("Unbekannt"), &dialog));
    // A date edit cannot show an invalid date, so an entry without dates opens on today and
    // tomorrow: on 10 March it shows 10 and 11 March. Accepting the dialog stores these dates like
    // typed ones.
    auto *arrival = new QDateEdit(entry.check_in_date.isValid() ? entry.check_in_date : QDate::currentDate(), &dialog);
    arrival->setCalendarPopup(true);
    arrival->setDisplayFormat(FormInput::dayFormat());
    arrival->setObjectName(QStringLiteral("arrival"));
    auto *departure = new QDateEdit(
        entry.check_out_date.isValid() ? entry.check_out_date : QDate::currentDate().addDays(1), &dialog);
    departure->setCalendarPopup(true);
    departure->setDisplayFormat(FormInput::dayFormat());
    departure->setObjectName(QStringLiteral("departure"));
    auto *notes = new QPlainTextEdit(entry.notes, &dialog);
    notes->setMaximumHeight(80);
    form->addRow(tr("Anreise:"), arrival);
    form->addRow(tr("Abreise:"), departure);
    form->addRow(tr("Notizen:"), notes);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(&dialog));

    // Cancelling leaves the stored entry untouched. The inputs belong to the local dialog, so they
    // can still be read after exec() has returned.
    if (dialog.exec() != QDialog::Accepted)
        return;
    entry.check_in_date = arrival->date();
    entry.check_out_date = departure->date();
    entry.notes = notes->toPlainText();
    dataStore->guestService().updateBookingGuest(entry);
}

// Removes the link between guest and booking, addressed by the entry's own id; the guest record is
// not what is deleted. When no row is current, the helper has already asked for a choice, so this
// returns silently.
void BookingDialog::removeAdditionalGuest()
{
    const int entryId = selectedAdditionalGuestId();
    if (entryId <= 0)
        return;
    // Anything but an explicit Yes keeps the guest.
    if (MessagePrompt::question(this, tr("Gast entfernen"),
                                tr("Möchten Sie diesen Gast wirklich von der Buchung entfernen?"))
        != QMessageBox::Yes)
        return;
    dataStore->guestService().deleteBookingGuest(entryId);
}

// Builds the page as text only, without touching the store or a file. The period is that of the
// working copy, while guests and room name come from the caller.
QString BookingDialog::registrationFormHtml(const QList<Guest> &guests, const QString &roomText) const
{
    const QString dash = QStringLiteral("-");
    QString rows;
    for (const Guest &guest : guests) {
        // The seven cells must keep the order of the table head further down; the four dashes
        // stand under birth date, nationality, document and document number. All values go into
        // one arg() call, which replaces the markers in a single pass, so a name containing "%2"
        // stays as it is. Chained calls would put the next value into it.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>\n")
                    .arg(Html::escape(guest.last_name), Html::escape(guest.first_name), dash, dash, dash, dash,
                         Html::escape(GuestLines::addressLine(guest)));
    }
    const QString format = QStringLiteral("dd.MM.yyyy");
    // Each piece gets its arg() before the pieces are joined, and the rows are added without one,
    // so a "%1" in an address is not taken for a marker. The "100%;" in the style is no marker
    // either, because no digit follows the percent sign.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>Meldeschein</title>\n<style>\n"
               "body { font-family: %1; margin: 20px; }\n"
               "h1 { text-align: center; }\n"
               "table { width: 100%; border-collapse: collapse; margin-top: 20px; }\n"
               "th, td { border: 1px solid #000; padding: 8px; text-align: left; }\n"
               "th { background-color: #f0f0f0; font-weight: bold; }\n"
               ".header { margin-bottom: 20px; }\n"
               "</style>\n</head>\n<body>\n"
               "<div class=\"header\">\n<h1>Meldeschein</h1>\n")
               .arg(DocumentFont::css())
        + QStringLiteral("<p><strong>Zimmer:</strong> %1</p>\n<p><strong>Anreise:</strong> %2</p>\n"
                         "<p><strong>Abreise:</strong> %3</p>\n")
              .arg(Html::escape(roomText), booking.start_date.date().toString(format),
                   booking.end_date.date().toString(format))
        + QStringLiteral("</div>\n<table>\n<thead>\n<tr><th>Nachname</th><th>Vorname</th><th>Geburtsdatum</th>"
                         "<th>Nationalität</th><th>Ausweis/Pass</th><th>Ausweisnummer</th><th>Adresse</th></tr>\n"
                         "</thead>\n<tbody>\n")
        + rows
        + QStringLiteral("</tbody>\n</table>\n<div style=\"margin-top: 30px;\">\n"
                         "<p><strong>Datum:</strong> %1</p>\n"
                         "<p><strong>Unterschrift:</strong> _________________________</p>\n"
                         "</div>\n</body>\n</html>\n")
              .arg(QDate::currentDate().toString(format));
}

// Writes an HTML file for the user to print; nothing is sent to a printer here. Guests are
// collected first, so an empty form never gets as far as the file dialog.
void BookingDialog::printRegistrationForm()
{
    if (!editMode || !dataStore)
        return;

    QList<Guest> guests;
    // The main guest goes in first and so takes the first row of the form.
    if (const Guest *main = std::as_const(*dataStore).guestService().guestById(booking.guest_id))
        guests.append(*main);
    // Entries whose guest record is not found are skipped rather than printed as empty rows.
    for (const BookingGuest &entry : dataStore->guestService().bookingGuestsForBooking(booking.id)) {
        if (const Guest *guest = std::as_const(*dataStore).guestService().guestById(entry.guest_id))
            guests.append(*guest);
    }
    if (guests.isEmpty()) {
        MessagePrompt::warning(this, tr("Warnung"), tr("Keine Gäste für den Meldeschein gefunden."));
        return;
    }

    const Room *room = std::as_const(*dataStore).reference().roomById(booking.room_id);
    // The text is complete before a path is asked for. It is later written as UTF-8, which must
    // match the charset named in its head.
    const QString html = registrationFormHtml(guests, room ? room->name : tr("Nicht zugewiesen"));

    // Only a suggested name: booking 42 on 5 March 2025 gives Meldeschein_42_20250305.html.
    // Chained arg() calls do no harm here, as the first value is a plain number.
    const QString path = MessagePrompt::saveFileName(
        this, tr("Meldeschein speichern"),
        QStringLiteral("Meldeschein_%1_%2.html").arg(booking.id).arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
        tr("HTML-Dateien (*.html)"));
    // An empty path means the user cancelled, which needs no message.
    if (path.isEmpty())
        return;
    // Through a temporary file, so a failed write leaves an older form whole.
    if (!AtomicFile::write(path, html.toUtf8(), nullptr, QIODevice::Text)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Die Datei konnte nicht gespeichert werden."));
        return;
    }
    MessagePrompt::information(this, tr("Erfolg"), tr("Meldeschein wurde gespeichert: %1").arg(path));
}
