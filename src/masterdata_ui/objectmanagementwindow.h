#pragma once

#include <QDialog>
#include <QString>

class DataStore;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QWidget;
class RecordTableModel;
class RoomListModel;
struct ModelChange;

// The properties and their rental units, each a list beside an edit form.
// Every edit of a form field goes into the model at once and is announced
// by dataChanged(); the window writes no file, its owner saves.
//
// Rental units are never removed here: deleting one deactivates it. A
// property can only be removed while no unit names it. The window holds
// record ids only and follows the model's changes made elsewhere.
//
// The definition is split: objectmanagementwindow.cpp (frame, property page),
// objectmanagementwindow_rooms.cpp (rental-unit page).
class ObjectManagementWindow : public QDialog
{
    Q_OBJECT

public:
    ObjectManagementWindow(DataStore *store, QWidget *parent = nullptr);
    ~ObjectManagementWindow() override;

    // 0 "Objekte", 1 "Mieteinheiten"; other indexes do nothing.
    void setCurrentTab(int index);

    // The seven time zones the form offers.
    static QStringList timeZones();

signals:
    void dataChanged();

public slots:
    void onPropertySelectionChanged();
    void onRoomSelectionChanged();
    void onAddProperty();
    void onEditProperty();
    void onDeleteProperty();
    void onAddRoom();
    void onEditRoom();
    void onDeleteRoom();
    void onPropertyFieldChanged();
    void onRoomFieldChanged();
    void onPropertyFilterChanged(int index);

private:
    friend class TestObjectManagementWindow;

    void setupUi();
    QWidget *createPropertyPage();
    QWidget *createRoomPage();
    // Chooses the record's row, or the first when it is not listed, and
    // loads it into the form; an empty list disables the form.
    void selectProperty(int propertyId);
    void selectRoom(int roomId);
    // The filter, property and type choices anew, then the unit list for
    // the filter with the current unit chosen again.
    void refreshRoomList();
    void refreshRoomChoices();
    void loadPropertyData(int propertyId);
    void loadRoomData(int roomId);
    void setPropertyFormEnabled(bool enabled);
    void setRoomFormEnabled(bool enabled);
    void saveCurrentProperty();
    void saveCurrentRoom();
    void pickPropertyColor();
    void paintColorButton();
    // The lists follow the model themselves; changes made elsewhere (the
    // model's signal for this window's own writes is passed over) load the
    // chosen records and the choices anew.
    void onModelChanged(const ModelChange &change);
    QString askName(const QString &title, const QString &label);

    DataStore *m_store = nullptr;
    bool m_loading = false;
    bool m_writing = false; // inside one of this window's own model writes
    bool m_removingRows = false; // a list is taking rows away
    QTabWidget *m_tabs = nullptr;

    // Property page.
    RecordTableModel *m_propertyModel = nullptr;
    QListView *m_propertyList = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_timezoneCombo = nullptr;
    QTimeEdit *m_checkInEdit = nullptr;
    QTimeEdit *m_checkOutEdit = nullptr;
    QLineEdit *m_streetEdit = nullptr;
    QLineEdit *m_zipEdit = nullptr;
    QLineEdit *m_cityEdit = nullptr;
    QLineEdit *m_stateEdit = nullptr;
    QLineEdit *m_countryEdit = nullptr;
    QPlainTextEdit *m_amenitiesEdit = nullptr;
    QSpinBox *m_childAgeSpin = nullptr;
    QDoubleSpinBox *m_childDiscountSpin = nullptr;
    QPushButton *m_colorButton = nullptr;
    int m_currentPropertyId = 0;
    QString m_currentColor;

    // Rental-unit page.
    QComboBox *m_propertyFilter = nullptr;
    RoomListModel *m_roomModel = nullptr;
    QListView *m_roomList = nullptr;
    QLineEdit *m_roomNameEdit = nullptr;
    QComboBox *m_roomTypeCombo = nullptr;
    QComboBox *m_roomPropertyCombo = nullptr;
    QLineEdit *m_floorEdit = nullptr;
    QPlainTextEdit *m_descriptionEdit = nullptr;
    QCheckBox *m_activeCheck = nullptr;
    int m_currentRoomId = 0;
};
