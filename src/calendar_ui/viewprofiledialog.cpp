/*
 * Lets the user create, edit, delete and choose calendar view profiles held by a
 * ViewProfileManager. Selecting a row copies that profile into the form, and saving builds a new
 * profile value from the form and hands it to the manager. After a change the list is rebuilt from
 * the manager and row 0 is selected again, which reloads the form. m_selectedProfileId and
 * m_creatingNewProfile tell the button handlers what the form stands for: an id above 0 is an
 * existing profile, -1 is none yet.
 */
#include "calendar_ui/viewprofiledialog.h"

#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "calendar_ui/viewprofilemanager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

ViewProfileDialog::ViewProfileDialog(ViewProfileManager *manager, QWidget *parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setWindowTitle(tr("Ansichts-Profile verwalten"));
    setMinimumSize(500, 400);
    // The widgets and connections have to exist before the list is filled, because selecting the
    // first row already writes to the form through onCurrentRowChanged().
    setupUi();
    refreshProfileList();
}

QString ViewProfileDialog::statusText() const
{
    return m_statusLabel->text();
}

void ViewProfileDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *listBox = new QGroupBox(tr("Gespeicherte Profile"), this);
    auto *listLayout = new QVBoxLayout(listBox);
    m_profileList = new QListWidget(listBox);
    listLayout->addWidget(m_profileList);
    auto *listButtons = new QHBoxLayout;
    m_newButton = new QPushButton(tr("Neu"), listBox);
    m_saveButton = new QPushButton(tr("Speichern"), listBox);
    m_deleteButton = new QPushButton(tr("Löschen"), listBox);
    m_setDefaultButton = new QPushButton(tr("Als Standard setzen"), listBox);
    for (QPushButton *button : {m_newButton, m_saveButton, m_deleteButton, m_setDefaultButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so one of these could
        // answer the Enter key. Switching it off here and on the close button leaves Enter to the
        // apply button.
        button->setAutoDefault(false);
        listButtons->addWidget(button);
    }
    listLayout->addLayout(listButtons);
    layout->addWidget(listBox);

    auto *formBox = new QGroupBox(tr("Profileinstellungen"), this);
    auto *formLayout = new QVBoxLayout(formBox);
    auto addRow = [formBox, formLayout](const QString &label, QWidget *field) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, formBox));
        row->addWidget(field, 1);
        formLayout->addLayout(row);
    };
    m_nameEdit = new QLineEdit(formBox);
    addRow(tr("Name:"), m_nameEdit);
    m_zoomSpinBox = new QSpinBox(formBox);
    // A spin box clamps what it is given: a stored zoom of 8 shows as 5, and saving the form then
    // writes 5. The column width below behaves the same way with 100 to 400.
    m_zoomSpinBox->setRange(-5, 5);
    m_zoomSpinBox->setValue(0);
    addRow(tr("Zoom-Level (-5 bis +5):"), m_zoomSpinBox);
    m_visibleDateEdit = new QDateEdit(QDate::currentDate(), formBox);
    m_visibleDateEdit->setCalendarPopup(true);
    m_visibleDateEdit->setDisplayFormat(FormInput::dayFormat());
    addRow(tr("Sichtbares Datum:"), m_visibleDateEdit);
    m_scrollAlignmentCombo = new QComboBox(formBox);
    // Index and data must stay equal: loadProfileToForm() selects by index, while
    // profileFromForm() reads the data.
    m_scrollAlignmentCombo->addItem(tr("Zentriert"), 0);
    m_scrollAlignmentCombo->addItem(tr("Links ausgerichtet"), 1);
    addRow(tr("Scroll-Ausrichtung:"), m_scrollAlignmentCombo);
    m_roomColumnWidthSpinBox = new QSpinBox(formBox);
    m_roomColumnWidthSpinBox->setRange(100, 400);
    m_roomColumnWidthSpinBox->setValue(180);
    addRow(tr("Zimmer-Spaltenbreite:"), m_roomColumnWidthSpinBox);
    m_defaultCheckBox = new QCheckBox(tr("Als Standardprofil verwenden"), formBox);
    formLayout->addWidget(m_defaultCheckBox);
    m_showInactiveRoomsCheckBox = new QCheckBox(tr("Inaktive Zimmer anzeigen"), formBox);
    formLayout->addWidget(m_showInactiveRoomsCheckBox);
    layout->addWidget(formBox);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #666; font-style: italic;"));
    layout->addWidget(m_statusLabel);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_applyButton = new QPushButton(tr("Anwenden"), this);
    m_applyButton->setDefault(true);
    m_closeButton = new QPushButton(tr("Schließen"), this);
    m_closeButton->setAutoDefault(false);
    bottom->addWidget(m_applyButton);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);

    connect(m_profileList, &QListWidget::currentRowChanged, this, &ViewProfileDialog::onCurrentRowChanged);
    connect(m_newButton, &QPushButton::clicked, this, &ViewProfileDialog::onNewProfile);
    connect(m_saveButton, &QPushButton::clicked, this, &ViewProfileDialog::onSaveProfile);
    connect(m_deleteButton, &QPushButton::clicked, this, &ViewProfileDialog::onDeleteProfile);
    connect(m_setDefaultButton, &QPushButton::clicked, this, &ViewProfileDialog::onSetDefault);
    connect(m_applyButton, &QPushButton::clicked, this, &ViewProfileDialog::onApplyProfile);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ViewProfileDialog::onNameChanged);
    // textChanged has not fired for the initial empty name, so the save button gets its disabled
    // state here.
    onNameChanged(m_nameEdit->text());
}

void ViewProfileDialog::refreshProfileList()
{
    // Rows follow the order of m_manager->profiles(), and onCurrentRowChanged() relies on that
    // when it uses the row as an index into the same list.
    m_profileList->clear();
    if (!m_manager)
        return;
    const QList<ViewProfile> profiles = m_manager->profiles();
    for (const ViewProfile &profile : profiles) {
        auto *item = new QListWidgetItem(profile.isDefault ? profile.name + tr(" (Standard)") : profile.name);
        item->setData(Qt::UserRole, profile.id);
        m_profileList->addItem(item);
    }
    if (!profiles.isEmpty()) {
        // clear() leaves the current row at -1, so row 0 always counts as
        // a change and the form follows it.
        m_profileList->setCurrentRow(0);
    }
}

void ViewProfileDialog::onCurrentRowChanged(int row)
{
    // A row of -1 means there is no current item; the selected id and the form then stay as they
    // are.
    if (row < 0 || !m_manager)
        return;
    const QList<ViewProfile> profiles = m_manager->profiles();
    // Guards the index in case the manager holds fewer profiles than the list shows.
    if (row >= profiles.size())
        return;
    m_selectedProfileId = profiles.at(row).id;
    loadProfileToForm(profiles.at(row));
    m_creatingNewProfile = false;
}

// Also sets the status text, so a handler that refreshes the list has to set its own message
// afterwards or it is replaced by the "loaded" one.
void ViewProfileDialog::loadProfileToForm(const ViewProfile &profile)
{
    m_nameEdit->setText(profile.name);
    m_zoomSpinBox->setValue(profile.zoomLevel);
    // The date field cannot show a null date, so today stands in for it.
    m_visibleDateEdit->setDate(profile.visibleDate.isValid() ? profile.visibleDate : QDate::currentDate());
    m_scrollAlignmentCombo->setCurrentIndex(profile.scrollAlignment == 1 ? 1 : 0);
    m_roomColumnWidthSpinBox->setValue(profile.roomColumnWidth);
    m_defaultCheckBox->setChecked(profile.isDefault);
    m_showInactiveRoomsCheckBox->setChecked(profile.showInactiveRooms);
    m_selectedProfileId = profile.id;
    m_creatingNewProfile = false;
    setStatusText(tr("Profil \"%1\" geladen").arg(profile.name));
}

// While a new profile is being entered the id is still -1; addProfile() returns the one used from
// then on.
ViewProfile ViewProfileDialog::profileFromForm() const
{
    ViewProfile profile;
    profile.id = m_selectedProfileId;
    profile.name = m_nameEdit->text().trimmed();
    profile.zoomLevel = m_zoomSpinBox->value();
    profile.visibleDate = m_visibleDateEdit->date();
    profile.scrollAlignment = m_scrollAlignmentCombo->currentData().toInt();
    profile.roomColumnWidth = m_roomColumnWidthSpinBox->value();
    profile.isDefault = m_defaultCheckBox->isChecked();
    profile.showInactiveRooms = m_showInactiveRoomsCheckBox->isChecked();
    return profile;
}

// Without a manager or a selection this is a default profile with id 0, which onDeleteProfile()
// takes as nothing to delete.
ViewProfile ViewProfileDialog::currentProfile() const
{
    if (m_manager && m_selectedProfileId > 0)
        return m_manager->profile(m_selectedProfileId);
    return ViewProfile();
}

void ViewProfileDialog::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

void ViewProfileDialog::onNewProfile()
{
    m_creatingNewProfile = true;
    // With -1, deleting, setting as default and applying return early until a profile is saved or
    // selected. Nothing reaches the manager before onSaveProfile().
    m_selectedProfileId = -1;
    m_nameEdit->clear();
    m_nameEdit->setFocus();
    m_zoomSpinBox->setValue(0);
    m_visibleDateEdit->setDate(QDate::currentDate());
    m_scrollAlignmentCombo->setCurrentIndex(0);
    m_roomColumnWidthSpinBox->setValue(180);
    m_defaultCheckBox->setChecked(false);
    m_showInactiveRoomsCheckBox->setChecked(false);
    m_profileList->clearSelection();
    setStatusText(tr("Neues Profil erstellen..."));
}

void ViewProfileDialog::onSaveProfile()
{
    // The name is trimmed as in profileFromForm(), so the text checked for emptiness and
    // duplicates is the text stored.
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty()) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte geben Sie einen Namen ein."));
        return;
    }
    const ViewProfile profile = profileFromForm();

    if (m_creatingNewProfile) {
        if (m_manager && m_manager->nameExists(name)) {
            MessagePrompt::warning(this, tr("Fehler"), tr("Ein Profil mit diesem Namen existiert bereits."));
            return;
        }
        if (!m_manager)
            return;
        m_selectedProfileId = m_manager->addProfile(profile);
        m_creatingNewProfile = false;
        refreshProfileList();
        setStatusText(tr("Profil \"%1\" erstellt").arg(name));
        return;
    }

    // updateProfile() decides whether the change is taken; if it returns false, list, form and
    // status text stay unchanged.
    if (m_manager && m_manager->updateProfile(profile)) {
        refreshProfileList();
        setStatusText(tr("Profil \"%1\" aktualisiert").arg(name));
    }
}

void ViewProfileDialog::onDeleteProfile()
{
    if (m_selectedProfileId <= 0)
        return;
    const ViewProfile profile = currentProfile();
    if (profile.id == 0)
        return;
    const auto answer = MessagePrompt::question(
        this, tr("Profil löschen"), tr("Möchten Sie das Profil \"%1\" wirklich löschen?").arg(profile.name));
    if (answer != QMessageBox::Yes || !m_manager)
        return;
    m_manager->deleteProfile(profile.id);
    // Reset before the refresh: if profiles remain, selecting row 0 sets a new id, and if the list
    // is now empty, -1 stands and no deleted id is left behind.
    m_selectedProfileId = -1;
    refreshProfileList();
    setStatusText(tr("Profil gelöscht"));
}

void ViewProfileDialog::onSetDefault()
{
    if (m_selectedProfileId <= 0 || !m_manager)
        return;
    // Copied because the refresh selects row 0 and overwrites m_selectedProfileId. With id 7 in
    // the third row and id 2 in the first, the member is 2 afterwards, but the message still names
    // profile 7.
    const int id = m_selectedProfileId;
    m_manager->setDefaultProfile(id);
    refreshProfileList();
    setStatusText(tr("\"%1\" ist nun das Standardprofil").arg(m_manager->profile(id).name));
}

void ViewProfileDialog::onApplyProfile()
{
    if (m_selectedProfileId < 1)
        return;
    // Passes on just the id, so form edits that were not saved are not part of what is applied.
    // Directly connected slots run before the dialog closes.
    emit profileApplied(m_selectedProfileId);
    accept();
}

void ViewProfileDialog::onNameChanged(const QString &text)
{
    // Trims like onSaveProfile(), so a name made of spaces alone keeps the button disabled.
    m_saveButton->setEnabled(!text.trimmed().isEmpty());
}
