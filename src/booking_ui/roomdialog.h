/*
 * Declares the form dialog for one room, which works on a copy and reports the result by signal.
 */
#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/room.h"

class QComboBox;
class QLineEdit;
class QTextEdit;

// Creates or edits a rental unit. The receiver of roomSaved stores it.
class RoomDialog : public RecordFormDialog<Room>
{
    Q_OBJECT

public:
    // A null `room` starts a new one; a given room is copied and never written to.
    RoomDialog(DataStore *store, const Room *room, QWidget *parent = nullptr);

signals:
    // Emitted on OK, once the name is not blank.
    void roomSaved(const Room &room);

private slots:
    void acceptRoom();

private:
    friend class TestRecordDialogs;

    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QLineEdit *m_floorEdit = nullptr;
    QLineEdit *m_buildingEdit = nullptr;
    QTextEdit *m_descriptionEdit = nullptr;
};
