#pragma once

#include "settings_ui/settingspage.h"

#include <QMap>

class QComboBox;
class QSlider;

// "Belegungsplan": how the booking calendar and its side bar look and
// behave, on the tabs "Darstellung", "Optionen" and "Statistiken".
class OccupancyPlanPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit OccupancyPlanPage(DataStore *store, QWidget *parent = nullptr);

private:
    QWidget *createDisplayTab();
    QWidget *createOptionsTab();
    QWidget *createStatisticsTab();
    void addColourRows(QWidget *rows);
    void addPriorityRows(QWidget *box);
    void resetPriorities();

    QMap<QString, QComboBox *> m_priorityCombos;         // by status key
    QSlider *m_transparency = nullptr;
};
