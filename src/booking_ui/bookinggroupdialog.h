#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/referencerecords.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTextEdit;

// Creates or edits one booking group. It stores nothing: the caller reads
// the finished group back with `group` after an accepted run.
class BookingGroupDialog : public RecordFormDialog<BookingGroup>
{
    Q_OBJECT

public:
    BookingGroupDialog(DataStore *store, const BookingGroup *group, QWidget *parent = nullptr);

    BookingGroup group() const { return m_record; }

signals:
    void groupSaved(const BookingGroup &group);

private slots:
    void acceptGroup();

private:
    friend class TestBookingGroupDialog;

    void setupUi();
    void loadGroup();

    QLineEdit *m_nameEdit = nullptr;
    QTextEdit *m_descriptionEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_contactCombo = nullptr;
    QDateEdit *m_startDateEdit = nullptr;
    QDateEdit *m_endDateEdit = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
