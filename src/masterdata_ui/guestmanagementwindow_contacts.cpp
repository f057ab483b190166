// Contact rows, notes, the address-format dialog and the history table of
// the guest card.

#include "masterdata_ui/guestmanagementwindow.h"

#include "masterdata_ui/guestcardlists.h"
#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "ui/iconfont.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// ---- Contact rows --------------------------------------------------------------

void GuestManagementWindow::addCommunicationRow(const QString &type, const QString &value, int entryId,
                                                bool primary)
{
    // Collects the widgets of one contact. `entryId` is the id of the stored entry, or 0 for one
    // not stored yet. The row must end up both in the layout, which shows it, and in
    // `contactRows`, which is what saving and removing go through.
    ContactRow row;
    row.entryId = entryId;
    row.widget = new QWidget;
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);

    row.typeCombo = new QComboBox(row.widget);
    // The item data is stored as it stands (the guest CSV export reads it);
    // the text is what the user reads.
    const QList<std::pair<QString, QString>> types{
        {tr("Arbeit"), QStringLiteral("Arbeit")},     {tr("Privat"), QStringLiteral("Privat")},
        {tr("Telefon"), QStringLiteral("Telefon")},   {tr("E-Mail"), QStringLiteral("Email")},
        {tr("Homepage"), QStringLiteral("Homepage")}, {tr("Benutzername"), QStringLiteral("Benutzername")},
        {tr("Messenger (AIM)"), QStringLiteral("AIM")}};
    // Text and data differ in places: the user reads "E-Mail" while "Email" is stored. Code must
    // compare and save the data, not the text.
    for (const auto &[text, stored] : types)
        row.typeCombo->addItem(text, stored);
    // A row without a type starts as a phone number.
    const QString stored = type.isEmpty() ? QStringLiteral("Telefon") : type;
    // A stored type outside the list gets an entry of its own. "Fax", for example, would otherwise
    // give index -1, and the next save would replace it with an empty type.
    if (row.typeCombo->findData(stored) < 0)
        row.typeCombo->addItem(stored, stored);
    row.typeCombo->setCurrentIndex(row.typeCombo->findData(stored));
    row.typeCombo->setMinimumWidth(120);
    row.typeCombo->setMaximumWidth(150);
    layout->addWidget(row.typeCombo);

    row.valueEdit = new QLineEdit(value, row.widget);
    row.valueEdit->setPlaceholderText(tr("Wert eingeben..."));
    layout->addWidget(row.valueEdit, 1);

    row.primaryCheck = new QCheckBox(tr("Primär"), row.widget);
    row.primaryCheck->setToolTip(tr("Als primäre Kontaktmethode markieren"));
    row.primaryCheck->setChecked(primary);
    layout->addWidget(row.primaryCheck);

    row.removeButton = new QPushButton(row.widget);
    IconFont::setupButton(row.removeButton, IconFont::glyph(IconFont::Icon::Remove), 28, 28, 11);
    row.removeButton->setToolTip(tr("Entfernen"));
    layout->addWidget(row.removeButton);

    // Filled first, connected after: building a row changes nothing.
    connect(row.typeCombo, &QComboBox::currentIndexChanged, this, [this] { onFieldChanged(); });
    connect(row.valueEdit, &QLineEdit::textChanged, this, [this] { onFieldChanged(); });
    connect(row.primaryCheck, &QCheckBox::stateChanged, this, [this] { onFieldChanged(); });
    connect(row.removeButton, &QPushButton::clicked, this, &GuestManagementWindow::onRemoveCommunication);

    // Applied to each row as it is built, since rows also appear long after the card was set up.
    applyEditRight(row);
    communicationLayout->addWidget(row.widget);
    contactRows.append(row);
}

void GuestManagementWindow::removeAllContactRows()
{
    // deleteLater() waits for the event loop, so the widget is taken out of the layout and hidden
    // first; otherwise the old rows could still show beside new ones.
    for (const ContactRow &row : std::as_const(contactRows)) {
        communicationLayout->removeWidget(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
    // The pointers must not stay in the list, as their widgets are about to go.
    contactRows.clear();
}

void GuestManagementWindow::onAddCommunication()
{
    if (!mayChangeGuests())
        return;
    addCommunicationRow(QString(), QString(), 0);
    // Set by hand because building a row doesn't call onFieldChanged().
    hasUnsavedChanges = true;
}

void GuestManagementWindow::onRemoveCommunication()
{
    // The slot serves every row and finds the right one by its button. It works only when called
    // through the button's signal, as sender() is null in a direct call.
    const QObject *button = sender();
    for (qsizetype i = 0; i < contactRows.size(); ++i) {
        // A copy and not a reference: removeAt() below takes the element out of the list while the
        // row is still in use.
        const ContactRow row = contactRows.at(i);
        if (row.removeButton != button)
            continue;
        // The stored entry goes with the next save of the card, so leaving
        // the card without saving keeps it.
        if (row.entryId > 0)
            removedContactIds.append(row.entryId);
        communicationLayout->removeWidget(row.widget);
        row.widget->hide();
        // The clicked button is a child of this widget and is still sending its signal, so
        // deleting the widget at once would pull it away under the running call.
        row.widget->deleteLater();
        contactRows.removeAt(i);
        hasUnsavedChanges = true;
        updateSaveButtonVisibility();
        // Ends the loop right after the removal, so the index is not used on the shortened list.
        return;
    }
}

void GuestManagementWindow::loadCommunications()
{
    if (currentGuestId == 0 || !store)
        return;
    // Loading replaces the rows, so calling it twice doesn't show a contact twice.
    removeAllContactRows();
    const QList<GuestCommunication> entries = store->guestService().guestCommunications(currentGuestId);
    for (const GuestCommunication &entry : entries)
        addCommunicationRow(entry.type, entry.value, entry.id, entry.is_primary);
    // A guest without contacts gets one blank row to type into. It has id 0 and is skipped on
    // saving while it stays blank.
    if (entries.isEmpty())
        addCommunicationRow(QString(), QString(), 0);
}

void GuestManagementWindow::saveCommunications()
{
    // Entries need the id of their guest, so a new guest must be stored before its contacts are.
    if (currentGuestId == 0 || !store)
        return;
    GuestService &guests = store->guestService();
    for (int id : std::as_const(removedContactIds))
        guests.deleteGuestCommunication(id);
    // Emptied once the entries are deleted, so the next save doesn't delete them again.
    removedContactIds.clear();
    // A reference that can be written to, because a new row receives its id below.
    for (ContactRow &row : contactRows) {
        const QString value = row.valueEdit->text().trimmed();
        // A row with nothing but blanks is neither added nor updated.
        if (value.isEmpty())
            continue;
        GuestCommunication entry;
        entry.id = row.entryId;
        entry.guest_id = currentGuestId;
        entry.type = row.typeCombo->currentData().toString();
        entry.value = value;
        entry.is_primary = row.primaryCheck->isChecked();
        if (row.entryId <= 0) {
            // The id goes back into the row. With it the next save updates this entry; without it
            // the same contact would be added a second time.
            row.entryId = guests.addGuestCommunication(entry);
            continue;
        }
        // The entry keeps its stamp of creation.
        for (const GuestCommunication &stored : guests.guestCommunications(currentGuestId)) {
            // `entry` is built anew from the widgets, which don't hold the stamp, so it is fetched
            // from the stored entry with the same id before the update.
            if (stored.id == entry.id)
                entry.created_at = stored.created_at;
        }
        guests.updateGuestCommunication(entry);
    }
}

// ---- Notes -----------------------------------------------------------------------

void GuestManagementWindow::onAddNote()
{
    if (currentGuestId == 0 || !store)
        return;
    const QString text = noteEdit->toPlainText().trimmed();
    // Checked after trimming, so a draft of spaces or blank lines is turned down as well. The
    // field keeps its content.
    if (text.isEmpty()) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte geben Sie eine Notiz ein."));
        return;
    }
    GuestNote note;
    note.guest_id = currentGuestId;
    note.content = text;
    note.date = QDateTime::currentDateTime();
    // The service names the logged-in user, else "USERNAME", else "System".
    ++ownChanges;
    store->guestService().addGuestNote(note);
    // A counter and not a flag, so nested changes work: the mark lasts until the outermost one is
    // done. Each increase needs its decrease.
    --ownChanges;
    // The note list follows the model and shows the new note already.
    noteEdit->clear();
}

void GuestManagementWindow::onSaveNote()
{
    // Notes are stored when they are added.
}

void GuestManagementWindow::refreshNotes()
{
    if (currentGuestId == 0 || !store)
        return;
    // The table needs no call of its own, since it shows what this model holds.
    guestNotesModel->setGuest(currentGuestId);
}

// ---- Address format --------------------------------------------------------------

void GuestManagementWindow::onAddressFormatClicked()
{
    // The dialog is modal and exec() below waits for it, so its widgets can still be read after it
    // closes.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addressFormatDialog"));
    dialog->setWindowTitle(tr("Adressformat"));
    dialog->setMinimumSize(400, 300);
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    auto *country = new QComboBox(dialog);
    country->addItems({QStringLiteral("Deutschland"), QStringLiteral("Österreich"), QStringLiteral("Schweiz"),
                       QStringLiteral("USA"), QStringLiteral("Frankreich"), QStringLiteral("Italien")});
    form->addRow(tr("Land:"), country);
    auto *zipFirst = new QCheckBox(tr("PLZ vor Ort"), dialog);
    zipFirst->setChecked(true);
    form->addRow(zipFirst);
    form->addRow(new QCheckBox(tr("Land anzeigen"), dialog));
    layout->addLayout(form);
    auto *sample = new QLabel(tr("Muster:") + QStringLiteral("\nMax Mustermann\nMusterstraße 1\n12345 Musterstadt\nDeutschland"),
                              dialog);
    sample->setObjectName(QStringLiteral("card"));
    layout->addWidget(sample);
    layout->addWidget(okCancelButtons(dialog));
    // Cancelling leaves the earlier choice as it was.
    if (dialog->exec() == QDialog::Accepted)
        chosenAddressFormat = country->currentText();
    // Deleted here because the window is its parent: each click would otherwise leave one more
    // closed dialog behind until the window goes. The country has to be read before this.
    delete dialog;
}

// ---- History -----------------------------------------------------------------------

void GuestManagementWindow::refreshHistory()
{
    // With no guest or no store the table keeps its content. Otherwise the index of the filter
    // goes to the model unchanged, and 0, meaning all kinds, stands in while there is no combo.
    if (currentGuestId == 0 || !store)
        return;
    // "Alle", "Buchungen", "Rechnungen", "Korrespondenz": one kind or all.
    guestHistoryModel->setGuest(currentGuestId, historyFilterCombo ? historyFilterCombo->currentIndex() : 0);
}
