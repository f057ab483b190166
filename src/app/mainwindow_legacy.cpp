// The older native data file (".zqdb"): the question of the start-up
// re-sync of invoices and the progress window of the backup import of such
// a file; the reading and merging are the HouseFile's.

#include "app/mainwindow.h"

#include "session/housefile.h"
#include "calendar_ui/calendarview.h"
#include "ui/messageprompt.h"

#include <QProgressDialog>
#include <QStatusBar>

void MainWindow::resyncInvoicesFromLinkedZqdb()
{
    m_houseFile->resyncLinkedInvoices([this](int count, const QString &fileName) {
        const auto answer = MessagePrompt::question(
            this, tr("Rechnungen abgleichen"),
            tr("Die ältere Datendatei %1 weicht bei %n Rechnungen ab (Zahlungen, Storno oder Bezahlt-Status).\n"
               "Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?", nullptr, count)
                .arg(fileName),
            QMessageBox::No);
        return answer == QMessageBox::Yes;
    });
}

void MainWindow::onLinkedInvoicesReconciled(int count, const QString &fileName)
{
    if (m_calendarView)
        m_calendarView->viewport()->update();
    updateStatusBar();
    if (m_statusBar)
        m_statusBar->showMessage(tr("%n Rechnungen aus %1 abgeglichen.", nullptr, count).arg(fileName), 4000);
}
