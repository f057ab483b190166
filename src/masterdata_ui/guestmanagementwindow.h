#pragma once

#include "model/guest.h"
#include "model/modelchange.h"
#include "ui/iconfont.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class RecordWatch;
class RecordTableModel;
class DataStore;
class GuestHistoryModel;
class GuestListModel;
class GuestNotesModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTimer;
class QModelIndex;
class QTreeView;
class QVBoxLayout;

// The address book: guests by group, search, the guest card with its
// notes, contacts and history, custom groups, and guest CSV export and
// import. In selection mode it hands the chosen guest back to its opener;
// in target-booking mode it attaches the current guest to a booking.
//
// It holds guest and group ids, never pointers into the model, follows the
// model's change signal, and takes a new model with setDataStore. It writes
// no file of the model itself: its openers save on guestSaved and
// guestDeleted.
//
// The definition is split by concern: guestmanagementwindow.cpp (frame,
// groups, selection, modes), guestmanagementwindow_card.cpp (the three
// tabs), guestmanagementwindow_edit.cpp (loading, saving, deleting, list),
// guestmanagementwindow_contacts.cpp (contact rows, notes, address format,
// history) and guestmanagementwindow_csv.cpp (CSV export and import).
class GuestManagementWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GuestManagementWindow(DataStore *store, QWidget *parent = nullptr);
    ~GuestManagementWindow() override;

    void setSelectionMode(bool enabled);
    void setTargetBooking(int bookingId, const QString &label);
    void selectGuestById(int guestId);
    // The model was replaced: unsaved card edits belonged to the old one
    // and are dropped; groups and list are built anew.
    void setDataStore(DataStore *store);

    int currentGuest() const { return currentGuestId; }
    bool hasPendingChanges() const { return hasUnsavedChanges; }

    // Where this window's CSV commands ask for a file (the file dialogs
    // when empty), so that a test can answer instead of a person. An empty
    // answer stops.
    using FileAsker = std::function<QString(QWidget *parent, bool forSaving, const QString &title,
                                            const QString &proposed, const QString &filter)>;
    void setFileAsker(FileAsker asker) { m_fileAsker = std::move(asker); }

signals:
    void guestSaved(const Guest &guest);
    void guestDeleted(int guestId);
    void guestSelectedForBooking(int guestId, int bookingId);
    void guestSelected(const Guest &guest);

public slots:
    void onGroupSelected(const QModelIndex &current);
    void onGuestSelected(int row, int column);
    void onGuestDoubleClicked(int row, int column);
    void onSearchTextChanged(const QString &text);
    void onAddCustomGroup();
    void onEditCustomGroup();
    void onDeleteCustomGroup();
    void onAddNewGuest();
    void onSelectGuest();

    void saveCurrentGuest();
    void onFieldChanged();
    void onCompanyCheckChanged(Qt::CheckState state);
    void onPlzTextEdited(const QString &text);
    void onPlzSelected(int index);
    void onAutoSave();
    void onDeleteSelectedGuest();
    void onAddToBooking();

    void onAddCommunication();
    void onRemoveCommunication();
    void onAddNote();
    void onSaveNote();
    void onAddressFormatClicked();

    void onExportGuestsCsv();
    void onImportGuestsCsv();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class TestGuestManagementWindow;

    FileAsker m_fileAsker;

    // One contact row of the card "Kommunikation".
    struct ContactRow {
        QWidget *widget = nullptr;
        QComboBox *typeCombo = nullptr;
        QLineEdit *valueEdit = nullptr;
        QCheckBox *primaryCheck = nullptr;
        QPushButton *removeButton = nullptr;
        int entryId = 0;
    };

    // Frame (guestmanagementwindow.cpp).
    void setupUi();
    QWidget *createSidebar();
    // Widens the group column, at the detail panel's cost, until its
    // longest name shows whole in the fonts and zoom the window has now.
    void fitSidebarToGroups();
    QWidget *createListPanel();
    QWidget *createDetailPanel();
    // A column of the window, flush to its edges, in a QVBoxLayout.
    QWidget *createPanel(const QString &objectName);
    QWidget *createPanelHeader(const QString &title, const QString &subtitle);
    QWidget *createPanelToolbar(QWidget *parent);
    // The window's large actions start hidden: each shows only in the mode
    // that offers it.
    QPushButton *createPrimaryButton(const QString &text, int minimumWidth, QWidget *parent);
    QPushButton *createIconButton(QWidget *parent, IconFont::Icon icon, const QString &toolTip);
    // The first group becomes current, and the list shows its guests.
    void refreshGroupTree();
    // Makes the row the current group without the guest list following.
    void showGroupRow(int row);
    void refreshSystemGroups();
    // After a change made elsewhere: the current group stays current when
    // it is still there (by id, else by type and name).
    void refreshGroupTreeKeepingCurrent();
    // Yes saves, No drops, Cancel stays; false for Cancel.
    bool askToSaveBeforeLeaving(const QString &text);
    // The model's gate decides; a user who may not change guests reads the
    // card, types nothing into it and is asked nothing.
    bool mayChangeGuests() const;
    void applyEditRight();
    void applyEditRight(const ContactRow &row);
    void onModelChanged(const ModelChange &change);
    void followOutsideChanges();

    // Card (guestmanagementwindow_card.cpp).
    QWidget *createMasterDataTab();
    QWidget *createNotesTab();
    QWidget *createHistoryTab();

    // Editing (guestmanagementwindow_edit.cpp).
    void refreshGuestList();
    void updateGuestCount();
    void loadGuestData(int guestId);
    void clearForm();
    void updateDetailHeader();
    void updateSaveButtonVisibility();
    // The card's fields over `guest`.
    void readCard(Guest &guest) const;
    // The card's non-blank fields over the stored duplicate it is merged into.
    void mergeCardInto(Guest &kept) const;
    bool storeCard(Guest &guest);
    // "Zusammenführen" in the duplicate box.
    void mergeWithDuplicate(Guest &record, int duplicateId);
    void afterSave(const Guest &guest, bool added);
    void setComboText(QComboBox *combo, const QString &text, int fixedItems);
    void showBirthdayAge(const QDate &birthday);

    // Contacts, notes, history (guestmanagementwindow_contacts.cpp).
    void addCommunicationRow(const QString &type, const QString &value, int entryId,
                             bool primary = false);
    void removeAllContactRows();
    void loadCommunications();
    void saveCommunications();
    void refreshNotes();
    void refreshHistory();

    // CSV (guestmanagementwindow_csv.cpp).
    static QString csvField(const QString &value);

    // Cleared by itself when the model goes, so a window that learns of a
    // new model late never touches the old one.
    QPointer<DataStore> store;
    int currentGuestId = 0;
    int currentGroupId = 0;
    // The current group's name and type, to find it again when the model
    // numbers the system groups anew.
    QString currentGroupName;
    QString currentGroupType;
    bool showingGroup = false;
    bool removingGroups = false; // the group list is taking rows away
    bool isNewGuest = false;
    bool hasUnsavedChanges = false;
    bool isLoading = false;
    int targetBookingId = 0;
    QString targetBookingLabel;
    bool selectionMode = false;
    QTimer *autoSaveTimer = nullptr;
    bool isSaving = false;        // a save waits in one of its message boxes
    int ownChanges = 0;           // the window itself is changing the model
    // Follows the stored guest in the card; replaced with the model.
    RecordWatch *cardWatch = nullptr;
    bool autoSaving = false;
    void followCard(int guestId);
    bool outsideChangePending = false;
    bool outsideGroupsChanged = false;

    // Frame widgets.
    RecordTableModel *guestGroupModel = nullptr;
    QTreeView *guestGroupTree = nullptr;
    QPushButton *addGroupButton = nullptr;
    QPushButton *editGroupButton = nullptr;
    QPushButton *deleteGroupButton = nullptr;
    QLineEdit *guestSearchField = nullptr;
    QTableView *guestTable = nullptr;
    GuestListModel *guestListModel = nullptr;
    QPushButton *newGuestButton = nullptr;
    QPushButton *deleteGuestButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *importButton = nullptr;
    QLabel *guestCountBadge = nullptr;
    QLabel *guestDetailTitle = nullptr;
    QLabel *guestDetailSubtitle = nullptr;
    QTabWidget *guestDetailTabs = nullptr;
    QPushButton *selectButton = nullptr;
    QPushButton *addToBookingButton = nullptr;

    // Card widgets.
    QLineEdit *guestNumberEdit = nullptr;
    QComboBox *genderCombo = nullptr;
    QLineEdit *titleEdit = nullptr;
    QCheckBox *companyCheck = nullptr;
    QLineEdit *firstNameEdit = nullptr;
    QLineEdit *lastNameEdit = nullptr;
    QLineEdit *companyNameEdit = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *positionEdit = nullptr;
    QLineEdit *individualSalutationEdit = nullptr;
    QLineEdit *streetEdit = nullptr;
    QPushButton *addressFormatButton = nullptr;
    QLineEdit *street2Edit = nullptr;
    QLineEdit *poBoxEdit = nullptr;
    QComboBox *zipCombo = nullptr;
    QLineEdit *cityEdit = nullptr;
    QComboBox *countryCombo = nullptr;
    QComboBox *federalStateCombo = nullptr;
    QDateEdit *birthdayEdit = nullptr;
    QLabel *birthdayAgeLabel = nullptr;
    QDateEdit *firstContactEdit = nullptr;
    QSpinBox *discountSpin = nullptr;
    QLabel *guestBookingCount = nullptr;
    QComboBox *languageCombo = nullptr;
    QCheckBox *consentEvaluationCheck = nullptr;
    QCheckBox *consentMarketingCheck = nullptr;
    QCheckBox *consentGuestCardCheck = nullptr;
    QComboBox *debtorAccountCombo = nullptr;
    QVBoxLayout *communicationLayout = nullptr;
    QPushButton *addContactButton = nullptr;
    QPushButton *saveButton = nullptr;
    QTextEdit *noteEdit = nullptr;
    QPushButton *addNoteButton = nullptr;
    GuestNotesModel *guestNotesModel = nullptr;
    QTableView *guestNotesTable = nullptr;
    QComboBox *historyFilterCombo = nullptr;
    GuestHistoryModel *guestHistoryModel = nullptr;
    QTableView *guestHistoryTable = nullptr;

    QList<ContactRow> contactRows;
    // Stored contact entries whose rows were removed; deleted by the next save.
    QList<int> removedContactIds;
    QString chosenAddressFormat;
};
