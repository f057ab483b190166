// The rental-unit page of the properties window.

#include "masterdata_ui/objectmanagementwindow.h"

#include "masterdata_ui/objectmanagementwindow_parts.h"
#include "masterdata_ui/propertylistmodels.h"

#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "model/referencedata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace PropertyWindowParts;

// Builds the unit list with its edit form and carries values both ways between them and the store.
// Filling runs from refreshRoomList through refreshRoomChoices and selectRoom to loadRoomData;
// typing runs from a field's signal through onRoomFieldChanged to saveCurrentRoom, which writes
// the form into the record and announces it. Both directions share m_currentRoomId, and m_loading
// keeps a form being filled from being taken for typing. A save reads the form's fields together,
// so their signals are connected after the last widget exists.
QWidget *ObjectManagementWindow::createRoomPage()
{
    auto *page = new QWidget;
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_propertyFilter = new QComboBox(left);
    // The first entry of an empty combo box makes it current and emits currentIndexChanged. It is
    // added before the connection, since the slot would reach m_roomModel and the form's combo
    // boxes before they exist.
    m_propertyFilter->addItem(tr("Alle Objekte"), 0);
    connect(m_propertyFilter, &QComboBox::currentIndexChanged, this,
            &ObjectManagementWindow::onPropertyFilterChanged);
    leftLayout->addWidget(m_propertyFilter);
    m_roomModel = new RoomListModel(this);
    m_roomModel->setDataStore(m_store);
    m_roomList = recordListView(left, m_roomModel, m_removingRows);
    connect(m_roomList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ObjectManagementWindow::onRoomSelectionChanged);
    leftLayout->addWidget(m_roomList, 1);
    leftLayout->addLayout(iconButtonRow(
        this, {tr("Neue Mieteinheit"), tr("Mieteinheit bearbeiten"), tr("Mieteinheit löschen")},
        {[this] { onAddRoom(); }, [this] { onEditRoom(); }, [this] { onDeleteRoom(); }}));

    auto *right = new QWidget;
    auto *form = alignedForm();
    form->setContentsMargins(8, 0, 0, 0);
    right->setLayout(form);
    m_roomNameEdit = new QLineEdit(right);
    m_roomTypeCombo = new QComboBox(right);
    m_roomPropertyCombo = new QComboBox(right);
    m_floorEdit = new QLineEdit(right);
    m_descriptionEdit = new QPlainTextEdit(right);
    m_descriptionEdit->setMaximumHeight(100);
    m_activeCheck = new QCheckBox(tr("Aktiv"), right);
    form->addRow(tr("Name:"), m_roomNameEdit);
    form->addRow(tr("Typ:"), m_roomTypeCombo);
    form->addRow(tr("Objekt:"), m_roomPropertyCombo);
    form->addRow(tr("Stockwerk:"), m_floorEdit);
    form->addRow(tr("Beschreibung:"), m_descriptionEdit);
    form->addRow(QString(), m_activeCheck);

    listBesideForm(page, left, right);

    const auto changed = [this] { onRoomFieldChanged(); };
    connect(m_roomNameEdit, &QLineEdit::textChanged, this, changed);
    connect(m_roomTypeCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(m_roomPropertyCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(m_floorEdit, &QLineEdit::textChanged, this, changed);
    connect(m_descriptionEdit, &QPlainTextEdit::textChanged, this, changed);
    connect(m_activeCheck, &QCheckBox::stateChanged, this, changed);
    return page;
}

void ObjectManagementWindow::refreshRoomList()
{
    if (!m_store)
        return;
    // The choices come first: rebuilding them can throw the filter back to "Alle Objekte", and the
    // next line must read the filter that results.
    refreshRoomChoices();
    m_roomModel->setPropertyFilter(m_propertyFilter->currentData().toInt());
    m_roomModel->releaseKept();
    selectRoom(m_currentRoomId);
}

// Needs a store. The unit's type and property are not chosen again here, so a caller has to load
// the current unit afterwards, as refreshRoomList does through selectRoom.
void ObjectManagementWindow::refreshRoomChoices()
{
    const int filterId = m_propertyFilter->currentData().toInt();
    // Without the blockers, clearing the filter would re-enter refreshRoomList, and clearing a
    // form combo box would save the unit from an empty box: currentData() is then invalid, toInt()
    // gives 0, and a unit of property 3 would be stored with property 0.
    const QSignalBlocker filterBlocker(m_propertyFilter);
    const QSignalBlocker propertyBlocker(m_roomPropertyCombo);
    const QSignalBlocker typeBlocker(m_roomTypeCombo);
    m_propertyFilter->clear();
    m_propertyFilter->addItem(tr("Alle Objekte"), 0);
    m_roomPropertyCombo->clear();
    for (const Property &property : m_store->properties()) {
        m_propertyFilter->addItem(property.name, property.id);
        m_roomPropertyCombo->addItem(property.name, property.id);
    }
    // If the filtered property is gone, findData gives -1 and the filter falls back to entry 0,
    // "Alle Objekte".
    m_propertyFilter->setCurrentIndex(std::max(0, m_propertyFilter->findData(filterId)));
    m_roomTypeCombo->clear();
    for (const RoomType &type : m_store->roomTypes())
        m_roomTypeCombo->addItem(type.name, type.id);
}

void ObjectManagementWindow::selectRoom(int roomId)
{
    if (m_roomModel->rowCount() == 0) {
        // Id 0 stands for no chosen unit; saveCurrentRoom and onDeleteRoom then return at once,
        // and onEditRoom adds a unit instead.
        m_currentRoomId = 0;
        setRoomFormEnabled(false);
        return;
    }
    // The signal of setCurrentIndex is passed over and the slot called by hand, because the view
    // emits nothing when the row stays the same, yet the form must still be loaded. The flag has
    // to be down again before that call, or the slot returns early.
    m_loading = true;
    m_roomList->setCurrentIndex(m_roomModel->index(std::max(0, m_roomModel->rowOfId(roomId)), 0));
    m_loading = false;
    onRoomSelectionChanged();
}

void ObjectManagementWindow::onRoomSelectionChanged()
{
    const QModelIndex current = m_roomList->currentIndex();
    // While rows are being removed the view moves its current index by itself; following it would
    // load a neighbouring unit into the form.
    if (m_loading || m_removingRows || !current.isValid())
        return;
    loadRoomData(m_roomModel->idAt(current.row()));
}

void ObjectManagementWindow::onPropertyFilterChanged(int)
{
    refreshRoomList();
}

void ObjectManagementWindow::loadRoomData(int roomId)
{
    // m_currentRoomId already names the new unit while the fields still show the previous one.
    // Without the flag, the first setText would save the old unit's remaining values into the new
    // record.
    m_loading = true;
    m_currentRoomId = roomId;
    const Room *stored = m_store ? m_store->reference().roomById(roomId) : nullptr;
    if (stored) {
        const Room room = *stored;
        setRoomFormEnabled(true);
        m_roomNameEdit->setText(room.name);
        // A type or property the lists lack stays stored; an edit of another
        // field must not move the unit to the first entry.
        selectKeeping(m_roomTypeCombo, m_roomTypeCombo->findData(room.room_type_id), room.room_type_id,
                      room.room_type_id == 0 ? tr("Kein Typ") : tr("Unbekannter Typ (%1)").arg(room.room_type_id));
        selectKeeping(m_roomPropertyCombo, m_roomPropertyCombo->findData(room.property_id), room.property_id,
                      room.property_id == 0 ? tr("Kein Objekt")
                                            : tr("Unbekanntes Objekt (%1)").arg(room.property_id));
        m_floorEdit->setText(room.floor);
        m_descriptionEdit->setPlainText(room.description);
        m_activeCheck->setChecked(room.is_active);
    } else {
        // The fields keep their former contents, but roomById finds no record for this id, so
        // saveCurrentRoom has nothing to write to.
        setRoomFormEnabled(false);
    }
    m_loading = false;
}

void ObjectManagementWindow::setRoomFormEnabled(bool enabled)
{
    // The filter, the list and the buttons stay usable, so a unit can be chosen or added while the
    // form is disabled.
    for (QWidget *widget : QList<QWidget *>{m_roomNameEdit, m_roomTypeCombo, m_roomPropertyCombo, m_floorEdit,
                                            m_descriptionEdit, m_activeCheck})
        widget->setEnabled(enabled);
}

void ObjectManagementWindow::onRoomFieldChanged()
{
    if (m_loading)
        return;
    saveCurrentRoom();
}

void ObjectManagementWindow::saveCurrentRoom()
{
    if (!m_store || m_currentRoomId < 1 || m_loading)
        return;
    const Room *stored = m_store->reference().roomById(m_currentRoomId);
    if (!stored)
        return;
    // Starts from the stored record, so that members without a form field keep their values.
    Room room = *stored;
    room.name = m_roomNameEdit->text().trimmed();
    // An entry added by selectKeeping carries the stored id as its data. A unit with the unlisted
    // type 9 therefore gets 9 back when only its name is edited.
    room.room_type_id = m_roomTypeCombo->currentData().toInt();
    room.property_id = m_roomPropertyCombo->currentData().toInt();
    room.floor = m_floorEdit->text();
    room.description = m_descriptionEdit->toPlainText();
    room.is_active = m_activeCheck->isChecked();
    m_roomModel->keepListed(room.id);
    {
        // onModelChanged passes over changes while the flag is up; otherwise each keystroke would
        // reload the form and move the cursor. The block ends before dataChanged(), so changes
        // made by a listener count as foreign again.
        const OwnWrite write(m_writing);
        m_store->reference().updateRoom(room);
        if (room.property_id > 0)
            m_store->reference().applyPropertyNameToRooms(room.property_id);
    }
    emit dataChanged();
}

void ObjectManagementWindow::onAddRoom()
{
    if (!m_store)
        return;
    const QList<Property> properties = m_store->properties();
    if (properties.isEmpty()) {
        MessagePrompt::information(this, tr("Hinweis"), tr("Bitte legen Sie zuerst ein Objekt an."));
        return;
    }
    const QString name = askName(tr("Neue Mieteinheit"), tr("Name der Mieteinheit:"));
    if (name.isEmpty())
        return;
    Room room;
    room.name = name;
    const int filterId = m_propertyFilter->currentData().toInt();
    // A unit added under a filter gets the filtered property and thus belongs to the list shown;
    // under "Alle Objekte" it gets the first property, which exists because of the check above.
    room.property_id = filterId > 0 ? filterId : properties.first().id;
    const QList<RoomType> types = m_store->roomTypes();
    // Without any types the unit is stored with type 0, which the form shows as "Kein Typ".
    room.room_type_id = types.isEmpty() ? 0 : types.first().id;
    {
        const OwnWrite write(m_writing);
        // The new id becomes the current one before refreshRoomList, which then selects that unit.
        m_currentRoomId = m_store->reference().addRoom(room); // takes the property's name as building
    }
    refreshRoomList();
    emit dataChanged();
}

void ObjectManagementWindow::onEditRoom()
{
    if (m_currentRoomId <= 0) {
        onAddRoom();
        return;
    }
    // The form is itself the editor, so editing just means moving the focus to the name, selected
    // for overwriting.
    m_roomNameEdit->setFocus();
    m_roomNameEdit->selectAll();
}

void ObjectManagementWindow::onDeleteRoom()
{
    if (!m_store || m_currentRoomId <= 0)
        return;
    const Room *stored = m_store->reference().roomById(m_currentRoomId);
    if (!stored)
        return;
    Room room = *stored;
    if (MessagePrompt::question(this, tr("Mieteinheit löschen"),
                                tr("Möchten Sie '%1' wirklich deaktivieren?").arg(room.name))
        != QMessageBox::Yes)
        return;
    // The unit and its bookings stay; "Aktiv" brings it back.
    room.is_active = false;
    {
        const OwnWrite write(m_writing);
        m_store->reference().updateRoom(room);
    }
    // With id 0 the refresh selects the first listed unit instead of returning to the deactivated
    // one.
    m_currentRoomId = 0;
    refreshRoomList();
    emit dataChanged();
}
