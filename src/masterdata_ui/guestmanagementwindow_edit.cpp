// Loading, editing, saving, merging and deleting the guest in the card,
// the guest list and the detail header.

#include "masterdata_ui/guestmanagementwindow.h"

#include "masterdata_ui/guestcardlists.h"
#include "ui/editaccess.h"
#include "ui/recordwatch.h"

#include <QStatusBar>

#include <type_traits>

#include "ui/messageprompt.h"
#include "masterdata_ui/guestlistmodel.h"
#include "masterdata_ui/postalcodeservice.h"
#include "model/recordtextlimits.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "ui/iconfont.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <cmath>

namespace {

// Counts the window's own model changes, so its change handler leaves them
// to the code that made them.
class OwnChange
{
public:
    // The counter goes up here and down in the destructor, so an early return still balances it
    // and nested scopes add up: two live objects give 2, and the count reaches 0 when the outer
    // one ends.
    explicit OwnChange(int &counter) : m_counter(counter) { ++m_counter; }
    ~OwnChange() { --m_counter; }
    OwnChange(const OwnChange &) = delete;
    OwnChange &operator=(const OwnChange &) = delete;

private:
    // Held by reference, so the counter has to outlive the object. Copying is deleted because a
    // copy would lower the count a second time without having raised it.
    int &m_counter;
};

// The edit's minimum date stands for "no date", since a QDateEdit cannot be empty. A card showing
// the minimum is read back as an invalid QDate, the counterpart of what showDate() sets.
QDate dateOf(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

// An invalid date is shown as the minimum date, which dateOf() turns back into an invalid one. An
// unset birthday therefore survives loading and saving unchanged.
void showDate(QDateEdit *edit, const QDate &date)
{
    edit->setDate(date.isValid() ? date : edit->minimumDate());
}

} // namespace

// ---- Loading -----------------------------------------------------------------

void GuestManagementWindow::setComboText(QComboBox *combo, const QString &text, int fixedItems)
{
    // A stored value that is none of the items is shown as an item of its
    // own, so a later save keeps it instead of what the last guest had.
    while (combo->count() > fixedItems)
        combo->removeItem(combo->count() - 1);
    // Items that carry a stored value are found by it, the others by their text.
    int index = combo->findData(text);
    if (index < 0)
        index = combo->findText(text);
    // The extra item carries the text as its label and as its data, so both currentText() and
    // currentData() return the stored value. With fixedItems 4 it lands at index 4, and the next
    // call trims the list back to 4 before it searches.
    if (index < 0) {
        combo->addItem(text, text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

void GuestManagementWindow::showBirthdayAge(const QDate &birthday)
{
    // Without a valid birthday the label is emptied, so the age of the guest shown before does not
    // stay beside the field.
    if (!birthday.isValid()) {
        birthdayAgeLabel->clear();
        return;
    }
    const QString age = GuestListModel::ageText(GuestListModel::ageOn(birthday, QDate::currentDate()));
    const int days = GuestService::daysUntilBirthday(birthday);
    // 0 days means the birthday is today, and 1 to 7 days add a countdown after the age. Other
    // results, 8 for instance, show the age alone in parentheses.
    if (days == 0)
        birthdayAgeLabel->setText(IconFont::drawable(tr("🎂 %1 (heute!)").arg(age), birthdayAgeLabel->font()));
    else if (days >= 1 && days <= 7)
        birthdayAgeLabel->setText(
            IconFont::drawable(tr("🎂 %1 (in %n Tagen)", nullptr, days).arg(age), birthdayAgeLabel->font()));
    else
        birthdayAgeLabel->setText(QStringLiteral("(%1)").arg(age));
}

// Ties the watch to the guest in the card. loadGuestData() passes the id it shows and clearForm()
// passes 0. The watch is built on first use and reused after that, as long as the window keeps the
// same store.
void GuestManagementWindow::followCard(int guestId)
{
    // A watch stays with the store it was built for, so after a change of store it is deleted and,
    // if there is a new store, built again below. This comes before the check for a null store, so
    // a window that lost its store drops the old watch too.
    if (cardWatch && cardWatch->store() != store) {
        delete cardWatch;
        cardWatch = nullptr;
    }
    if (!store)
        return;
    if (!cardWatch) {
        // The first callback reports that the card must not simply be replaced: it has unsaved
        // edits, or the window itself is writing under an OwnChange. The second loads the card's
        // guest again, unless a new or empty card with id 0 is showing. The third puts the watch's
        // text into the status bar, where an empty text clears it.
        cardWatch = new RecordWatch(
            store, ModelChange::Guest, {tr("Der Gast"), tr("den Gast"), tr("Gast")},
            {[this] { return hasUnsavedChanges || ownChanges > 0; },
             [this] {
                 if (currentGuestId > 0)
                     loadGuestData(currentGuestId);
             },
             [this](const QString &text) {
                 if (text.isEmpty())
                     statusBar()->clearMessage();
                 else
                     statusBar()->showMessage(text);
             }},
            this);
    }
    // The lambda captures the store pointer and the id by value, so it keeps asking for this guest
    // in this store even after the window's own members have moved on.
    DataStore *const model = store;
    cardWatch->follow<Guest>(guestId, [model, guestId] { return model->guestService().guestById(guestId); });
}

// Fills the card from the stored guest and resets the edit state. Edits still in the card are
// dropped without a question, so a caller that wants to keep them has to save first.
void GuestManagementWindow::loadGuestData(int guestId)
{
    // With no store or an unknown id the method leaves before it touches a field, so the card goes
    // on showing the guest it had.
    const Guest *stored = store ? store->guestService().guestById(guestId) : nullptr;
    if (!stored)
        return;
    // A copy, because the pointer leads into the store's data and the calls below run a good deal
    // of other code before the last field is filled.
    const Guest guest = *stored;
    // While this is set, onFieldChanged() ignores the signals that filling the fields sends out.
    // Without it, opening a guest would mark the guest as edited.
    isLoading = true;
    currentGuestId = guestId;
    followCard(guestId);
    isNewGuest = false;
    hasUnsavedChanges = false;
    removedContactIds.clear();

    guestNumberEdit->setText(QString::number(guest.id));
    // The last argument is the number of built-in items in that combo box, and clearForm() passes
    // the same numbers. A number that is too small would remove built-in items, one that is too
    // large would leave the previous guest's extra item in the list.
    setComboText(genderCombo, guest.gender, 4);
    titleEdit->setText(guest.title);
    firstNameEdit->setText(guest.first_name);
    lastNameEdit->setText(guest.last_name);
    companyCheck->setChecked(guest.is_company);
    companyNameEdit->setText(guest.company_name);
    companyNameEdit->setEnabled(guest.is_company);
    departmentEdit->setText(guest.department);
    positionEdit->setText(guest.position);
    individualSalutationEdit->setText(guest.individual_salutation);
    streetEdit->setText(guest.street);
    street2Edit->setText(guest.street2);
    poBoxEdit->setText(guest.post_office_box);
    // The list still holds completions typed for the previous guest. It is cleared before the text
    // is set, because clearing a filled combo box also empties its edit field.
    zipCombo->clear();
    zipCombo->setEditText(guest.zip);
    cityEdit->setText(guest.city);
    setComboText(countryCombo, guest.country, 8);
    setComboText(federalStateCombo, guest.federal_state, 17);
    showDate(birthdayEdit, guest.birthday);
    showBirthdayAge(guest.birthday);
    showDate(firstContactEdit, guest.first_contact);
    discountSpin->setValue(int(std::trunc(guest.discount)));
    guestBookingCount->setText(QString::number(guest.booking_count));
    setComboText(languageCombo, guest.standard_language, 5);
    consentEvaluationCheck->setChecked(guest.consent_evaluation);
    consentMarketingCheck->setChecked(guest.consent_marketing);
    consentGuestCardCheck->setChecked(guest.consent_guest_card);
    setComboText(debtorAccountCombo, guest.debtor_account, 2);

    // These calls take no guest id, so the members have to describe the new guest by now. The
    // fields and the contact rows are filled before applyEditRight() runs, so that it reaches the
    // rows as well.
    loadCommunications();
    noteEdit->clear();
    refreshNotes();
    refreshHistory();

    // Reset a second time because onCompanyCheckChanged() does not look at isLoading, so setting
    // the company box may have raised the flag in the meantime.
    hasUnsavedChanges = false;
    isLoading = false;
    applyEditRight();
    updateSaveButtonVisibility();
    updateDetailHeader();
}

// Turns the card into an empty new guest. The store is not touched: a record comes into being when
// storeCard() runs, and onAutoSave() passes over new cards. onDeleteSelectedGuest() also ends
// here, so the card no longer refers to the deleted id.
void GuestManagementWindow::clearForm()
{
    isLoading = true;
    isNewGuest = true;
    currentGuestId = 0;
    followCard(0);
    hasUnsavedChanges = false;
    removedContactIds.clear();

    for (QLineEdit *edit : {guestNumberEdit, firstNameEdit, lastNameEdit, titleEdit, companyNameEdit,
                            departmentEdit, positionEdit, individualSalutationEdit, streetEdit,
                            street2Edit, poBoxEdit, cityEdit})
        edit->clear();
    zipCombo->clear();
    zipCombo->setEditText(QString());
    setComboText(genderCombo, QString(), 4);
    // The starting values of country, language, debtor account and first contact must match the
    // blank guest in mergeCardInto(). If they differed, an untouched default would count as typed
    // and overwrite the stored guest's value in a merge.
    setComboText(countryCombo, countryCombo->itemText(0), 8);
    setComboText(federalStateCombo, QString(), 17);
    // The language is looked up by its item data and not by its label, because readCard() stores
    // currentData() for this box.
    setComboText(languageCombo, languageCombo->itemData(0).toString(), 5);
    setComboText(debtorAccountCombo, debtorAccountCombo->itemText(0), 2);
    for (QCheckBox *check : {companyCheck, consentEvaluationCheck, consentMarketingCheck, consentGuestCardCheck})
        check->setChecked(false);
    companyNameEdit->setEnabled(false);
    showDate(birthdayEdit, QDate());
    birthdayAgeLabel->clear();
    firstContactEdit->setDate(QDate::currentDate());
    discountSpin->setValue(0);
    guestBookingCount->setText(QStringLiteral("0"));

    removeAllContactRows();
    // A new card offers one empty phone row. readCard() skips rows without a value, so the row has
    // no effect until something is typed into it.
    addCommunicationRow(QStringLiteral("Telefon"), QString(), 0);
    noteEdit->clear();
    guestNotesModel->setGuest(0);
    guestHistoryModel->setGuest(0, GuestHistoryModel::AllKinds);

    hasUnsavedChanges = false;
    isLoading = false;
    applyEditRight();
    updateSaveButtonVisibility();
    updateDetailHeader();
}

// ---- Tracking edits ----------------------------------------------------------

bool GuestManagementWindow::mayChangeGuests() const
{
    return EditAccess::mayEdit(store, EditArea::Guests);
}

// Sets every input of the card by the user's right to edit guests. It runs after each load and
// each clearing, since both may have created new contact rows.
void GuestManagementWindow::applyEditRight()
{
    const bool editable = mayChangeGuests();
    // Read-only fields can still be selected and copied from, which disabled ones do not allow.
    // The company name also has an enabled state that follows the company box, and this method
    // leaves that state alone.
    for (QLineEdit *edit : {titleEdit, firstNameEdit, lastNameEdit, companyNameEdit, departmentEdit,
                            positionEdit, individualSalutationEdit, streetEdit, street2Edit, poBoxEdit, cityEdit})
        edit->setReadOnly(!editable);
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{birthdayEdit, firstContactEdit, discountSpin})
        box->setReadOnly(!editable);
    noteEdit->setReadOnly(!editable);
    // Combo boxes and check boxes have no read-only state.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             genderCombo, zipCombo, countryCombo, federalStateCombo, languageCombo, debtorAccountCombo, companyCheck,
             consentEvaluationCheck, consentMarketingCheck, consentGuestCardCheck, saveButton, addNoteButton,
             addContactButton, addressFormatButton, newGuestButton, deleteGuestButton, importButton, addGroupButton,
             editGroupButton, deleteGroupButton})
        widget->setEnabled(editable);
    for (const ContactRow &row : std::as_const(contactRows))
        applyEditRight(row);
}

void GuestManagementWindow::applyEditRight(const ContactRow &row)
{
    const bool editable = mayChangeGuests();
    row.valueEdit->setReadOnly(!editable);
    for (QWidget *widget : std::initializer_list<QWidget *>{row.typeCombo, row.primaryCheck, row.removeButton})
        widget->setEnabled(editable);
}

// Marks the card as edited, which shows the save button and makes a stored guest due for the next
// automatic save. Signals during loading, or from a user without the right to edit, change
// nothing.
void GuestManagementWindow::onFieldChanged()
{
    if (isLoading || !mayChangeGuests())
        return;
    hasUnsavedChanges = true;
    updateSaveButtonVisibility();
    updateDetailHeader();
}

void GuestManagementWindow::onCompanyCheckChanged(Qt::CheckState state)
{
    // The name field follows the box before the right is checked, so it also has the correct state
    // for a user who may only look.
    companyNameEdit->setEnabled(state == Qt::Checked);
    if (!mayChangeGuests())
        return;
    hasUnsavedChanges = true;
    updateSaveButtonVisibility();
    updateDetailHeader();
}

void GuestManagementWindow::updateSaveButtonVisibility()
{
    // A new card shows the button from the start, even with nothing typed. A stored guest shows it
    // once something has changed.
    if (saveButton)
        saveButton->setVisible(isNewGuest || hasUnsavedChanges);
}

void GuestManagementWindow::updateDetailHeader()
{
    if (!guestDetailTitle || !guestDetailSubtitle)
        return;
    // A new card also has id 0, so this case has to come before the test for "no guest selected"
    // below, which would otherwise catch it.
    if (isNewGuest && currentGuestId == 0) {
        guestDetailTitle->setText(tr("Neuer Gast"));
        guestDetailSubtitle->setText(tr("Eingaben werden automatisch gespeichert."));
        return;
    }
    if (currentGuestId < 1) {
        guestDetailTitle->setText(tr("Kein Gast ausgewählt"));
        guestDetailSubtitle->setText(tr("Wählen Sie einen Gast aus der Liste oder legen Sie einen neuen an."));
        return;
    }
    // The outer trim removes the joining blank when one name is missing: "Anna" and "" give "Anna
    // ", shown as "Anna". With both names empty nothing is left, and guest 12 is titled "Gast
    // #12".
    QString title = QStringLiteral("%1 %2")
                        .arg(firstNameEdit->text().trimmed(), lastNameEdit->text().trimmed())
                        .trimmed();
    if (title.isEmpty())
        title = tr("Gast #%1").arg(currentGuestId);
    guestDetailTitle->setText(title);
    const QString company = companyNameEdit->text().trimmed();
    // The company replaces the guest number only while the box is ticked and the name is not
    // blank. A name left in the field after the box was cleared is not shown.
    guestDetailSubtitle->setText(companyCheck->isChecked() && !company.isEmpty()
                                     ? company
                                     : tr("Nr. %1").arg(guestNumberEdit->text()));
}

// ---- Postal codes ------------------------------------------------------------

void GuestManagementWindow::onPlzTextEdited(const QString &text)
{
    // Rebuilds the suggestions as the user types. Nothing is looked up while the postal codes are
    // not loaded or fewer than two characters are there.
    PostalCodeService *postalCodes = PostalCodeService::instance();
    if (!postalCodes->isLoaded() || text.size() < 2)
        return;
    const QStringList suggestions = postalCodes->completions(text, 15);
    // Clearing and refilling the list changes the edit field, so the typed text and the cursor are
    // kept here and put back afterwards. Otherwise the cursor would jump while the user types in
    // the middle of the code.
    const QString typed = zipCombo->currentText();
    const int cursor = zipCombo->lineEdit()->cursorPosition();
    zipCombo->clear();
    zipCombo->addItems(suggestions);
    zipCombo->setEditText(typed);
    zipCombo->lineEdit()->setCursorPosition(cursor);
    if (!suggestions.isEmpty())
        zipCombo->hidePopup();
    hasUnsavedChanges = true;
    updateSaveButtonVisibility();
}

void GuestManagementWindow::onPlzSelected(int index)
{
    // A combo box reports index -1 when it has no current item, for example after its list was
    // cleared. There is nothing to take over then.
    if (index < 0)
        return;
    PostalCodeService *postalCodes = PostalCodeService::instance();
    const QString zip = PostalCodeService::zipFromCompletion(zipCombo->itemText(index));
    // The field keeps the code alone; the town goes to its own field.
    zipCombo->setEditText(zip);
    const QString city = postalCodes->cityForZip(zip);
    const QString state = postalCodes->stateForZip(zip);
    // If no town or state is known for the code, the field keeps what it holds, so a value typed
    // by hand is not blanked.
    if (!city.isEmpty())
        cityEdit->setText(city);
    if (!state.isEmpty()) {
        const int stateIndex = federalStateCombo->findText(state);
        if (stateIndex >= 0)
            federalStateCombo->setCurrentIndex(stateIndex);
        else
            federalStateCombo->setEditText(state);
    }
    hasUnsavedChanges = true;
    updateSaveButtonVisibility();
    updateDetailHeader();
}

// ---- Saving ------------------------------------------------------------------

void GuestManagementWindow::readCard(Guest &guest) const
{
    // Writes the card's inputs into the record and leaves its other members, such as id and
    // booking_count, untouched. Callers therefore pass a copy of the stored guest, or a fresh
    // record for a new card.
    guest.gender = genderCombo->currentText();
    guest.title = titleEdit->text().trimmed();
    guest.first_name = firstNameEdit->text().trimmed();
    guest.last_name = lastNameEdit->text().trimmed();
    guest.is_company = companyCheck->isChecked();
    guest.company_name = companyNameEdit->text().trimmed();
    guest.department = departmentEdit->text().trimmed();
    guest.position = positionEdit->text().trimmed();
    guest.individual_salutation = individualSalutationEdit->text().trimmed();
    guest.street = streetEdit->text().trimmed();
    guest.street2 = street2Edit->text().trimmed();
    guest.post_office_box = poBoxEdit->text().trimmed();
    // The field may still hold a whole suggestion with the town if it was not reduced by
    // onPlzSelected(), so the code is taken out again here.
    guest.zip = PostalCodeService::zipFromCompletion(zipCombo->currentText().trimmed());
    guest.city = cityEdit->text().trimmed();
    guest.country = countryCombo->currentText();
    guest.federal_state = federalStateCombo->currentText();
    guest.birthday = dateOf(birthdayEdit);
    guest.first_contact = dateOf(firstContactEdit);
    guest.discount = double(discountSpin->value());
    // Unlike the other boxes this one is stored by its item data. A stored language that is not in
    // the list also comes back unchanged, because setComboText() gives its extra item the text as
    // data.
    guest.standard_language = languageCombo->currentData().toString();
    guest.consent_evaluation = consentEvaluationCheck->isChecked();
    guest.consent_marketing = consentMarketingCheck->isChecked();
    guest.consent_guest_card = consentGuestCardCheck->isChecked();
    guest.debtor_account = debtorAccountCombo->currentText();
    // The card keeps e-mail and phone as contact rows; the guest's own
    // fields, which invoices and letters read, follow the first row of each
    // kind. Without such a row they keep what they hold.
    bool emailTaken = false;
    bool phoneTaken = false;
    // Empty rows are passed over and do not use up the first place. With the rows phone "", phone
    // "111" and phone "222", guest.phone becomes "111"; the third row stays a contact row only.
    for (const ContactRow &row : contactRows) {
        const QString value = row.valueEdit->text().trimmed();
        if (value.isEmpty())
            continue;
        const QString type = row.typeCombo->currentData().toString();
        if (!emailTaken && type == QLatin1String("Email")) {
            guest.email = value;
            emailTaken = true;
        } else if (!phoneTaken && type == QLatin1String("Telefon")) {
            guest.phone = value;
            phoneTaken = true;
        }
    }
}

// Lays the typed values of a new card over a stored guest. A field counts as typed when it differs
// from the blank card built below, whose defaults have to match those set in clearForm().
void GuestManagementWindow::mergeCardInto(Guest &kept) const
{
    // What an untouched new card holds; a card value that differs from it
    // was typed. Typed values win; the stored guest keeps everything else.
    Guest blank;
    blank.country = countryCombo->itemText(0);
    blank.standard_language = languageCombo->itemData(0).toString();
    blank.debtor_account = debtorAccountCombo->itemText(0);
    blank.first_contact = QDate::currentDate();
    // Starting from the stored guest makes members the card does not show, the id among them,
    // equal on both sides, so the loop leaves them as they are. The e-mail and phone also stay if
    // the card has no row for them.
    Guest typed = kept;
    readCard(typed);

    // Member by member through the guest's field table, so that a member
    // added to the card is merged too. Text, dates and numbers typed win; a
    // flag set on either side stays set.
    Fields::forEach<Guest>([&](const auto &field) {
        using T = typename std::decay_t<decltype(field)>::value_type;
        T &mine = kept.*field.member;
        const T &card = typed.*field.member;
        const T &none = blank.*field.member;
        if constexpr (std::is_same_v<T, bool>) {
            // The boxes of a new card start unticked, so an unticked box says nothing about the
            // guest. A consent already stored is therefore not taken back by a merge.
            mine = mine || card;
        } else if constexpr (std::is_same_v<T, QString>) {
            // A text equal to the blank card's is used only to fill a gap. If the card still shows
            // the default country, a stored country stays, while an empty one takes the default.
            if (card != none || mine.isEmpty())
                mine = card;
        } else if constexpr (std::is_same_v<T, QDate>) {
            // The first contact of a new card is today, the same as in the blank guest, so an
            // earlier stored date stays. A card date left empty never erases a stored one.
            if (card.isValid() && (card != none || !mine.isValid()))
                mine = card;
        } else if (!(card == none)) {
            // For the remaining types, numbers for example, a value equal to the blank one leaves
            // the stored value alone: a discount of 0 on the card keeps a stored 10, while 5
            // replaces it.
            mine = card;
        }
    });
}

// Writes the record as a new or an existing guest and returns whether that worked. After an insert
// the window holds the new id and isNewGuest is false, so callers that need to know what happened
// must read the flag beforehand.
bool GuestManagementWindow::storeCard(Guest &guest)
{
    if (!EditAccess::allowed(this, store, EditArea::Guests))
        return false;
    // Lives until the method returns, so it covers both the insert and the update, and the watch
    // can tell these changes from those made elsewhere.
    OwnChange own(ownChanges);
    if (isNewGuest) {
        currentGuestId = store->guestService().addGuest(guest);
        isNewGuest = false;
        guestNumberEdit->setText(QString::number(currentGuestId));
        return true;
    }
    guest.id = currentGuestId;
    return store->guestService().updateGuest(guest);
}

// Finishes a save once the guest record is in the store. The contact rows need a valid
// currentGuestId, which a new guest only has after storeCard().
void GuestManagementWindow::afterSave(const Guest &guest, bool added)
{
    {
        OwnChange own(ownChanges);
        saveCommunications();
    }
    hasUnsavedChanges = false;
    if (cardWatch)
        cardWatch->loaded();
    updateSaveButtonVisibility();
    updateDetailHeader();
    // The record of a newly added guest has not been given its id, so the copy sent with the
    // signal gets it from currentGuestId.
    Guest saved = guest;
    saved.id = currentGuestId;
    emit guestSaved(saved);

    if (!added) {
        refreshGuestList();
        return;
    }
    // A new guest need not belong to the group or be visible in the list shown so far. The window
    // therefore goes to the first group row and group 0 before it looks for the guest's row; a
    // search text still applies and may hide it.
    if (guestGroupTree && guestGroupModel->rowCount() > 0)
        showGroupRow(0);
    currentGroupId = 0;
    refreshGuestList();
    const int row = guestListModel->rowOfGuest(currentGuestId);
    if (row >= 0) {
        guestTable->selectRow(row);
        guestTable->scrollTo(guestListModel->index(row, 0));
    }
}

// Checks the card, asks about duplicates and then writes. The order matters: nothing is stored
// until the names, the text lengths and the duplicate question are settled, so a return before
// that leaves the edits in the card and the flag set.
void GuestManagementWindow::saveCurrentGuest()
{
    if (!store || isSaving)
        return;
    // Without a guest id there is no record to update, so the card is saved as a new guest.
    if (currentGuestId < 1)
        isNewGuest = true;

    Guest record;
    // A card whose guest changed or went elsewhere is not written back
    // unasked, and an automatic save never overwrites.
    if (!isNewGuest && cardWatch && !cardWatch->mayWrite(this, autoSaving))
        return;
    // The stored guest is the base for readCard(), which fills in only the card's fields. Starting
    // from an empty record would wipe the other members on update.
    if (!isNewGuest) {
        const Guest *stored = store->guestService().guestById(currentGuestId);
        if (!stored)
            return;
        record = *stored;
    }
    readCard(record);

    if (record.first_name.isEmpty() && record.last_name.isEmpty() && record.company_name.isEmpty()) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte geben Sie mindestens einen Namen oder Firmennamen ein."));
        return;
    }
    if (const QString tooLong = RecordTextLimits::firstTooLong(record); !tooLong.isEmpty()) {
        MessagePrompt::warning(this, tr("Fehler"), tooLong);
        return;
    }

    const bool checkDuplicates = store->settings(ModelData::GuestSettings)
                                     .value(QStringLiteral("duplicate_detection"), true)
                                     .toBool();
    // The guest's own id is passed so that a stored guest is not reported as a duplicate of
    // itself; a new card has none and passes 0.
    const QList<Guest> duplicates =
        checkDuplicates ? store->guestService().findDuplicateGuests(record, isNewGuest ? 0 : currentGuestId, false)
                        : QList<Guest>();
    if (!duplicates.isEmpty()) {
        QStringList lines;
        for (const Guest &duplicate : duplicates) {
            lines << tr("%1 %2 (ID: %3, %4)")
                         .arg(duplicate.first_name, duplicate.last_name)
                         .arg(duplicate.id)
                         .arg(duplicate.email);
        }
        MessagePrompt::Request request;
        request.parent = this;
        request.title = tr("Mögliches Duplikat gefunden");
        request.text = tr("Es existieren bereits ähnliche Gäste:");
        request.informativeText = lines.join(QLatin1Char('\n'));
        // The answer is the position in this list: 0 saves anyway, 1 merges, 2 cancels. Enter and
        // Escape both lead to 2, so neither of them writes anything by accident.
        request.choices = {tr("Trotzdem speichern"), tr("Zusammenführen"), tr("Abbrechen")};
        request.defaultChoice = 2;
        request.escapeChoice = 2;
        DataStore *const model = store;
        // The box runs an event loop in which the autosave keeps firing.
        isSaving = true;
        const int choice = MessagePrompt::choose(request);
        isSaving = false;
        // The store may have been replaced while the box was open. The duplicates found belong to
        // the old one, so nothing is written then.
        if (store != model || choice == 2)
            return;
        if (choice == 1) {
            // Several duplicates may be listed, but the merge takes the first of them.
            mergeWithDuplicate(record, duplicates.first().id);
            return;
        }
    }

    // Read before storeCard(), which clears isNewGuest once the guest is added.
    const bool added = isNewGuest;
    if (!storeCard(record))
        return;
    afterSave(record, added);
}

// Joins the card with the duplicate in one of two ways. A new card is laid over the stored
// duplicate and adds no record of its own. A guest that is already stored is saved first and then
// merged with the duplicate by the guest service.
void GuestManagementWindow::mergeWithDuplicate(Guest &record, int duplicateId)
{
    if (!EditAccess::allowed(this, store, EditArea::Guests))
        return;
    const QString mergedText = tr("Der Gast wurde erfolgreich mit dem bestehenden Eintrag zusammengeführt.");
    if (isNewGuest) {
        // A new card joins the stored guest: that one keeps its id, its
        // history and every field the card leaves blank.
        const Guest *stored = store->guestService().guestById(duplicateId);
        if (!stored)
            return;
        Guest kept = *stored;
        mergeCardInto(kept);
        {
            OwnChange own(ownChanges);
            store->guestService().updateGuest(kept);
        }
        currentGuestId = kept.id;
        isNewGuest = false;
        guestNumberEdit->setText(QString::number(kept.id));
        MessagePrompt::information(this, tr("Gäste zusammengeführt"), mergedText);
        // The message box runs an event loop in which the window can lose its store, so the
        // pointer is tested again before it is used. The same holds for the test after the second
        // message.
        if (!store)
            return;
        afterSave(kept, false);
        // The card still shows what was typed. Loading the merged guest brings in the fields that
        // were kept from the stored one.
        loadGuestData(kept.id);
        return;
    }
    // The card is written before the merge, so that mergeGuests() works with the edited values and
    // not with the older stored ones.
    if (!storeCard(record))
        return;
    bool merged = false;
    {
        OwnChange own(ownChanges);
        merged = store->guestService().mergeGuests(currentGuestId, duplicateId);
    }
    if (merged)
        MessagePrompt::information(this, tr("Gäste zusammengeführt"), mergedText);
    if (!store)
        return;
    afterSave(record, false);
}

// Called to save pending edits of a stored guest; new cards wait for the user. While the duplicate
// question is open isSaving is set, so a call during that time does nothing and no second box
// appears.
void GuestManagementWindow::onAutoSave()
{
    // A refused save is said where the user saves, never by the timer.
    if (hasUnsavedChanges && store && !isNewGuest && currentGuestId > 0 && !isSaving && mayChangeGuests()) {
        // Tells saveCurrentGuest(), and through it the watch's mayWrite(), that no user asked for
        // this save.
        autoSaving = true;
        saveCurrentGuest();
        autoSaving = false;
    }
}

// ---- Deleting, handing over ----------------------------------------------------

void GuestManagementWindow::onDeleteSelectedGuest()
{
    if (currentGuestId == 0 || !store || !EditAccess::allowed(this, store, EditArea::Guests))
        return;
    const Guest *stored = store->guestService().guestById(currentGuestId);
    if (!stored)
        return;
    // The id is kept because the question runs an event loop. If the card shows another guest or
    // the store is gone afterwards, the answer no longer fits and nothing is deleted.
    const int id = currentGuestId;
    if (MessagePrompt::question(this, tr("Gast löschen"),
                                tr("Möchten Sie den Gast '%1' wirklich löschen?").arg(guestFullName(*stored)))
            != QMessageBox::Yes
        || !store || currentGuestId != id)
        return;
    {
        OwnChange own(ownChanges);
        store->guestService().deleteGuest(id);
    }
    emit guestDeleted(id);
    clearForm();
    refreshGuestList();
}

void GuestManagementWindow::onAddToBooking()
{
    if (currentGuestId == 0 || targetBookingId == 0) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte wählen Sie zuerst einen Gast aus."));
        return;
    }
    // Pending edits go through the ordinary save, with its questions, before the signal hands the
    // guest on and the window closes.
    if (hasUnsavedChanges)
        saveCurrentGuest();
    emit guestSelectedForBooking(currentGuestId, targetBookingId);
    close();
}

// ---- List --------------------------------------------------------------------

void GuestManagementWindow::refreshGuestList()
{
    if (!store || !guestListModel)
        return;
    // The model follows the store itself; only a new group or search
    // builds the list anew.
    guestListModel->setFilter(currentGroupId, guestSearchField ? guestSearchField->text() : QString());
    // Setting the filter can move or drop rows, so the guest in the card is looked up and selected
    // again. If the filter hides the guest, the card stays as it is.
    if (currentGuestId > 0) {
        const int row = guestListModel->rowOfGuest(currentGuestId);
        if (row >= 0)
            guestTable->selectRow(row);
    }
    updateGuestCount();
}

void GuestManagementWindow::updateGuestCount()
{
    // Counts the rows the list model shows, so the badge follows the chosen group and the search
    // text. The number also selects the singular or plural form in the translation.
    if (guestCountBadge)
        guestCountBadge->setText(tr("%n Adressen", nullptr, guestListModel->rowCount()));
}
