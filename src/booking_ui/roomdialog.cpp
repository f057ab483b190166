/*
 * Edits a room's name, type, floor, building and description. The constructor builds the form and,
 * for an existing room, fills it from m_record; acceptRoom checks the name, writes the fields back
 * into m_record and emits it. The dialog itself saves nothing to the store, which it only reads
 * for the room types.
 */
#include "booking_ui/roomdialog.h"

#include "ui/messageprompt.h"
#include "booking_ui/recorddialogframe.h"
#include "model/datastore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

RoomDialog::RoomDialog(DataStore *store, const Room *room, QWidget *parent)
    : RecordFormDialog(store, room, parent)
{
    setWindowTitle(m_editing ? tr("Zimmer bearbeiten") : tr("Neues Zimmer"));
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptRoom(); });

    m_nameEdit = new QLineEdit(this);
    form->addRow(tr("Name:"), m_nameEdit);
    m_typeCombo = new QComboBox(this);
    if (m_store) {
        m_typeCombo->clear();
        // The type's id goes along as item data. The selection below and acceptRoom go by that id,
        // so two types of the same name stay apart.
        for (const RoomType &type : m_store->roomTypes())
            m_typeCombo->addItem(type.name, type.id);
    }
    form->addRow(tr("Typ:"), m_typeCombo);
    m_floorEdit = new QLineEdit(this);
    form->addRow(tr("Stockwerk:"), m_floorEdit);
    m_buildingEdit = new QLineEdit(this);
    form->addRow(tr("Gebäude:"), m_buildingEdit);
    m_descriptionEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Beschreibung:"), m_descriptionEdit);

    if (m_editing) {
        m_nameEdit->setText(m_record.name);
        m_floorEdit->setText(m_record.floor);
        m_buildingEdit->setText(m_record.building);
        m_descriptionEdit->setPlainText(m_record.description);
        const int index = m_typeCombo->findData(m_record.room_type_id);
        // findData gives -1 for a type the store does not list; setting that index would leave the
        // combo with no entry selected.
        if (index >= 0)
            m_typeCombo->setCurrentIndex(index);
    }
}

void RoomDialog::acceptRoom()
{
    // A room without a name could not be told apart in any list.
    if (m_nameEdit->text().trimmed().isEmpty()) {
        MessagePrompt::warning(this, tr("Warnung"), tr("Bitte geben Sie einen Namen für das Zimmer ein."));
        m_nameEdit->setFocus();
        // The dialog stays open with the entries kept, and nothing is emitted.
        return;
    }
    // The check trims but the stored name does not, so outer spaces are kept as typed.
    m_record.name = m_nameEdit->text();
    // 0 means no type, as when there is no store to fill the combo from.
    m_record.room_type_id = m_typeCombo->count() > 0 ? m_typeCombo->currentData().toInt() : 0;
    m_record.floor = m_floorEdit->text();
    m_record.building = m_buildingEdit->text();
    m_record.description = m_descriptionEdit->toPlainText();
    // Emitted before accept, so a directly connected receiver has run by the time the dialog
    // closes.
    emit roomSaved(m_record);
    accept();
}
