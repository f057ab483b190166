#pragma once

#include "model/seasonalprice.h"

#include <QDialog>
#include <QList>

class DataStore;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
struct ModelChange;

// The base price of a room type and its seasons. Seasons are edited on a
// copy of the room type's list; only "Speichern" writes the base price and
// that list into the model (and announces it with pricesSaved, so the
// owner saves). Another room type or closing drops unsaved season edits.
class PriceManagementDialog : public QDialog
{
    Q_OBJECT

public:
    PriceManagementDialog(DataStore *store, QWidget *parent = nullptr);
    ~PriceManagementDialog() override;

signals:
    void pricesSaved();

public slots:
    void onRoomTypeChanged(int index);
    void onAddSeason();
    void onEditSeason();
    void onDeleteSeason();
    void onSavePrices();
    void onSeasonSelectionChanged();
    // Shows the first failed check as a warning over `messageParent` (this
    // dialog when null) and returns false.
    bool validateSeason(const SeasonalPrice &season, QWidget *messageParent = nullptr);

private:
    friend class TestPriceManagementDialog;

    void setupUi();
    void fillRoomTypeCombo();
    void loadRoomTypes();
    void loadRoomTypePrices();
    void refreshSeasonTable();
    void showStatus(const QString &text);
    int selectedSeasonId() const;
    // In the working list; null when it holds none with this id.
    SeasonalPrice *workingSeason(int id);
    // Runs the season form with the overlap check; true with the season
    // as accepted.
    bool runSeasonDialog(SeasonalPrice &season);
    void onModelChanged(const ModelChange &change);

    DataStore *m_store = nullptr;
    int m_currentRoomTypeId = 0;
    QList<SeasonalPrice> m_seasons; // the working list
    bool m_writing = false;

    QComboBox *m_roomTypeCombo = nullptr;
    QDoubleSpinBox *m_basePriceSpin = nullptr;
    QDoubleSpinBox *m_weekendPriceSpin = nullptr;
    QSpinBox *m_minNightsSpin = nullptr;
    QTableWidget *m_seasonTable = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTimer *m_statusTimer = nullptr;
};
