// The properties and rental units window and the price dialog.

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "masterdata_ui/pricemanagementdialog.h"
#include "masterdata_ui/objectmanagementwindow.h"
#include "model/datastore.h"

#include <QTimer>

namespace {
// Typing a name changes the model once per keystroke; the file is written
// when the edits pause this long.
constexpr int kEditSaveDelayMs = 500;
} // namespace

void MainWindow::runObjectManagementWindow(int tab)
{
    if (!m_dataStore)
        return;
    const DataStore *edited = m_dataStore.get();
    auto *window = new ObjectManagementWindow(m_dataStore.get(), this);
    bindDialogToModel(window, *m_context);
    window->setCurrentTab(tab);
    auto *pendingSave = new QTimer(window);
    pendingSave->setSingleShot(true);
    pendingSave->setInterval(kEditSaveDelayMs);
    connect(window, &ObjectManagementWindow::dataChanged, pendingSave, qOverload<>(&QTimer::start));
    connect(pendingSave, &QTimer::timeout, this, &MainWindow::saveData);
    window->exec();
    // Edits still waiting are saved now, unless their model was replaced.
    if (pendingSave->isActive() && m_dataStore.get() == edited)
        saveData();
    pendingSave->stop();
    window->deleteLater();
}

void MainWindow::onManageRooms()
{
    runObjectManagementWindow(0);
}

void MainWindow::onShowAllRooms()
{
    runObjectManagementWindow(1);
}

void MainWindow::onShowPriceManagement()
{
    if (!m_dataStore)
        return;
    auto *dialog = new PriceManagementDialog(m_dataStore.get(), this);
    bindDialogToModel(dialog, *m_context);
    // Seasons and base prices are part of the data file.
    connect(dialog, &PriceManagementDialog::pricesSaved, this, &MainWindow::saveData);
    dialog->exec();
    dialog->deleteLater();
}
