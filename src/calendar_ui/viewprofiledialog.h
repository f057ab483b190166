#pragma once

#include "calendar_ui/viewprofile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class ViewProfileManager;

// Lists the saved calendar views and edits them: new, save, delete, mark as
// default. "Anwenden" hands the chosen profile's id to the opener, which
// applies the stored profile (unsaved edits in the form are not part of it).
class ViewProfileDialog : public QDialog
{
    Q_OBJECT

public:
    // The manager is not owned and may be null.
    explicit ViewProfileDialog(ViewProfileManager *manager, QWidget *parent = nullptr);

    int selectedProfileId() const { return m_selectedProfileId; }
    bool isCreatingNewProfile() const { return m_creatingNewProfile; }
    QString statusText() const;

signals:
    void profileSelected(int profileId);
    void profileApplied(int profileId);

private slots:
    void onNewProfile();
    void onSaveProfile();
    void onDeleteProfile();
    void onSetDefault();
    void onApplyProfile();
    void onNameChanged(const QString &text);

private:
    void setupUi();
    void refreshProfileList();
    void onCurrentRowChanged(int row);
    void loadProfileToForm(const ViewProfile &profile);
    ViewProfile profileFromForm() const;
    ViewProfile currentProfile() const;
    void setStatusText(const QString &text);

    // Members in declaration order.
    ViewProfileManager *m_manager = nullptr;
    int m_selectedProfileId = -1;
    bool m_creatingNewProfile = false;
    QListWidget *m_profileList = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QSpinBox *m_zoomSpinBox = nullptr;
    QCheckBox *m_defaultCheckBox = nullptr;
    QDateEdit *m_visibleDateEdit = nullptr;
    QComboBox *m_scrollAlignmentCombo = nullptr;
    QSpinBox *m_roomColumnWidthSpinBox = nullptr;
    QCheckBox *m_showInactiveRoomsCheckBox = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_setDefaultButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_statusLabel = nullptr;
};
