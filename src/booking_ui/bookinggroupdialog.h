#pragma once

#include <QDialog>

#include "model/referencerecords.h"

class DataStore;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTextEdit;

// Creates or edits one booking group. It stores nothing: the caller reads
// the finished group back with `group` after an accepted run.
class BookingGroupDialog : public QDialog
{
    Q_OBJECT

public:
    BookingGroupDialog(DataStore *store, const BookingGroup *group, QWidget *parent = nullptr);

    BookingGroup group() const { return m_group; }

signals:
    void groupSaved(const BookingGroup &group);

private slots:
    void acceptGroup();

private:
    friend class TestBookingGroupDialog;

    void setupUi();
    void loadGroup();

    DataStore *m_store;
    BookingGroup m_group;
    bool m_editing;
    QLineEdit *m_nameEdit = nullptr;
    QTextEdit *m_descriptionEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_contactCombo = nullptr;
    QDateEdit *m_startDateEdit = nullptr;
    QDateEdit *m_endDateEdit = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
