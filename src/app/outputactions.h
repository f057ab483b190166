#pragma once

#include <QObject>

class AppContext;
class QAction;
class QDate;
class QWidget;

// What the house gets out of its data: the report dialogs, the data
// export and the printed lists, each as an action of its own.
// outputactions.cpp (reports), outputactions_export.cpp ("Exportieren..."),
// outputactions_listprint.cpp ("Liste drucken...").
class OutputActions : public QObject
{
    Q_OBJECT

public:
    enum class Report { Occupancy, Revenue, PaymentMethods, Vat, GuestOrigin, CityTax };

    // `window` parents the dialogs; the model is the context's current one.
    OutputActions(AppContext &context, QWidget *window);

    // "Berichte", "Umsatz-Report", "Zahlungsarten-Report",
    // "USt-Voranmeldung...", "Gast-Herkunft...", "CityTax / Kurtaxe...".
    QAction *reportAction(Report report) const;
    QAction *exportAction() const { return m_export; }
    QAction *printListAction() const { return m_printList; }

    void showReport(Report report);
    void exportData();
    void printList();

private:
    // False when nothing was written.
    bool runExport(int format, const QDate &from, const QDate &to);
    bool exportBookingsCsvInRange(const QString &path, const QDate &from, const QDate &to, QString *error);
    QString dataDir() const;

    AppContext &m_context;
    QWidget *m_window;
    QList<QAction *> m_reports;
    QAction *m_export = nullptr;
    QAction *m_printList = nullptr;
};
