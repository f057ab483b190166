#pragma once

#include "onboarding/quickstartplan.h"

#include <QDialog>

class DataStore;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QWidget;

// "Erstkonfiguration": property, room types, rooms and an optional first
// booking with its guest, in four steps. Everything stays in the widgets
// until "Fertigstellen"; only the finish step writes into the model, so a
// wizard that is left early changes nothing.
class QuickStartWizard : public QDialog
{
    Q_OBJECT

public:
    explicit QuickStartWizard(DataStore *store, QWidget *parent = nullptr);

    bool isCompleted() const { return m_completed; }
    int currentStep() const { return m_step; }
    // What the widgets hold now, as the finish step reads it.
    QuickStartPlan plan() const;

    // Escape and the close button: with anything typed or changed, asks
    // before the input is dropped. "Überspringen" leaves without asking.
    void reject() override;

private:
    void setupUi();
    QWidget *createPropertyPage();
    QWidget *createRoomTypesPage();
    QWidget *createRoomsPage();
    QWidget *createBookingPage();
    QWidget *createNavigation();
    void updateNavigation();
    void goToStep(int step);
    void onNext();
    void onBack();
    bool validateCurrentStep();
    void onAddRoomType();
    void onRemoveRoomType();
    void onAddRoom();
    void onRemoveRoom();
    void onGuestModeChanged(int index);
    // The room-type names of step 2 for step 3, the rooms of step 3 for
    // step 4, taken from the tables when their step is entered.
    void refreshRoomTypeChoices();
    void refreshRoomChoices();
    void warnMissing(const QString &text);
    // The account of step 1: an IBAN that fails its check, a BIC of the
    // wrong form or a bank without an IBAN is refused with the reason.
    bool validateBankAccount();
    void finish();
    // Every input as text, the pending fields of steps 2 and 3 included:
    // equal to the one taken when built means nothing was changed.
    QStringList inputs() const;

    DataStore *m_store;
    QStringList m_untouched;
    bool m_completed = false;
    int m_step = 0;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_stepLabel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_skipButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_nextButton = nullptr;

    QLineEdit *m_propertyName = nullptr;
    QLineEdit *m_street = nullptr;
    QLineEdit *m_zip = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_taxNumber = nullptr;
    QLineEdit *m_vatId = nullptr;
    QComboBox *m_timezone = nullptr;
    QLineEdit *m_bankName = nullptr;
    QLineEdit *m_iban = nullptr;
    QLineEdit *m_bic = nullptr;

    QLineEdit *m_roomTypeName = nullptr;
    QSpinBox *m_baseCapacity = nullptr;
    QSpinBox *m_maxCapacity = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QTableWidget *m_roomTypeTable = nullptr;

    QLineEdit *m_roomName = nullptr;
    QComboBox *m_roomTypeChoice = nullptr;
    QLineEdit *m_floor = nullptr;
    QTableWidget *m_roomTable = nullptr;

    QComboBox *m_bookingRoom = nullptr;
    QDateEdit *m_arrival = nullptr;
    QDateEdit *m_departure = nullptr;
    QSpinBox *m_adults = nullptr;
    QSpinBox *m_children = nullptr;
    QComboBox *m_guestMode = nullptr;
    QWidget *m_newGuestPanel = nullptr;
    QWidget *m_existingGuestPanel = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_guestCity = nullptr;
    QLineEdit *m_country = nullptr;
    QCheckBox *m_isCompany = nullptr;
    QLineEdit *m_companyName = nullptr;
    QComboBox *m_existingGuest = nullptr;
};
