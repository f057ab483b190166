// The output actions without the main window: their entries, and each
// report entry opening its own dialog over the given window.

#include "app/appcontext.h"
#include "app/outputactions.h"
#include "model/datastore.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Reads the texts of the output actions and triggers the report actions over a bare QWidget,
// without a main window. A data table pairs a report number with the class name of its dialog.
// Triggering blocks in the dialog's own event loop, so a timer armed beforehand inspects and
// closes the dialog from inside that loop. What it saw goes into locals that are compared once the
// trigger has returned.
class TestOutputActions : public QObject
{
    Q_OBJECT

private slots:
    void entries()
    {
        AppContext context;
        QWidget window;
        OutputActions actions(context, &window);
        QStringList texts;
        // The enum is walked by number up to CityTax, so these six texts come first and in enum
        // order, and the export and print entries follow as the seventh and eighth.
        for (int report = 0; report <= int(OutputActions::Report::CityTax); ++report)
            texts << actions.reportAction(OutputActions::Report(report))->text();
        texts << actions.exportAction()->text() << actions.printListAction()->text();
        QCOMPARE(texts, (QStringList{"Berichte", "Umsatz-Report", "Zahlungsarten-Report", "USt-Voranmeldung...",
                                     "Gast-Herkunft...", "CityTax / Kurtaxe...", "Exportieren...",
                                     "Liste drucken..."}));
    }

    void reportOpensItsDialog_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("occupancy") << int(OutputActions::Report::Occupancy) << "OccupancyReportDialog";
        QTest::newRow("revenue") << int(OutputActions::Report::Revenue) << "RevenueReportDialog";
        QTest::newRow("payment methods") << int(OutputActions::Report::PaymentMethods) << "PaymentMethodReportDialog";
        QTest::newRow("vat") << int(OutputActions::Report::Vat) << "VatReportDialog";
        QTest::newRow("guest origin") << int(OutputActions::Report::GuestOrigin) << "GuestOriginReportDialog";
        QTest::newRow("city tax") << int(OutputActions::Report::CityTax) << "CityTaxReportDialog";
    }

    void reportOpensItsDialog()
    {
        QFETCH(int, report);
        QFETCH(QString, dialogClass);
        AppContext context;
        context.setModel(std::make_shared<DataStore>());
        QWidget window;
        OutputActions actions(context, &window);
        QString opened;
        QWidget *parent = nullptr;
        // Must be armed before the trigger, which does not return while the dialog is open. The
        // class name and parent are taken before reject() ends the dialog.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // A failed check leaves just this lambda; opened then stays empty and the comparison
            // after the trigger fails too.
            QVERIFY(dialog);
            opened = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parentWidget();
            dialog->reject();
        });
        actions.reportAction(OutputActions::Report(report))->trigger();
        QCOMPARE(opened, dialogClass);
        QCOMPARE(parent, &window);
    }
};

QUELMONT_TEST_MAIN(TestOutputActions)
#include "TestOutputActions.moc"
