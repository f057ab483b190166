// Project commands of the "Datei" menu (new, open, save as), the date
// navigation of the calendar page, and the backup import and restore with
// its validation report: the questions and messages; the file work is the
// HouseFile's.

#include "app/mainwindow.h"

#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "session/housefile.h"
#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"
#include "users/rights.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

void MainWindow::replaceDataStore(std::unique_ptr<DataStore> model)
{
    m_houseFile->replaceModel(std::move(model));
}

// ---------------------------------------------------------------------------
// Project commands
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Backup import and restore
// ---------------------------------------------------------------------------

