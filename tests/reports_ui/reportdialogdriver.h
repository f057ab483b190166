#pragma once

#include "ui/promptanswers.h"

#include "reports_ui/reportdialog.h"

#include "../reports/outsidetools.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>

// Presses a report dialog's buttons as a user would and reads what they
// wrote with tools we did not write.
namespace ReportDialogDriver {

inline QPushButton *button(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

inline bool press(QDialog &dialog, const QString &text)
{
    QPushButton *b = button(dialog, text);
    if (b)
        b->click();
    return b != nullptr;
}

inline void select(QComboBox *box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

// The texts of one table row, joined by "|".
inline QString cells(const QAbstractItemModel *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->index(row, column).data().toString();
    return texts.join(QLatin1Char('|'));
}

// Every record of a CSV file as python3's csv module reads it, fields
// joined by ";"; `ok` false when it fails or the field counts differ.
inline QStringList csvLines(const QString &path, bool *ok)
{
    const QString out = OutsideTools::pythonCsv(path, QStringLiteral("for r in rows: print(';'.join(r))"), ok);
    return *ok ? out.trimmed().split(QLatin1Char('\n')) : QStringList{out};
}

// The sheet title, then every row of the workbook as openpyxl reads it.
inline QStringList xlsxLines(const QString &path, bool *ok)
{
    const QString out = OutsideTools::run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\nprint(ws.title)\n"
                        "for r in ws.iter_rows(values_only=True): print(';'.join('' if v is None else str(v) for v in r))"),
         path},
        ok);
    return *ok ? out.trimmed().split(QLatin1Char('\n')) : QStringList{out};
}

// Presses "Drucken" with the print dialog answered by a PDF file; the
// file's text as pdftotext reads it.
inline QString printToPdf(QDialog &dialog, const QString &pdf, bool *ok)
{
    PromptAnswers::attach(&dialog)->print = [pdf](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    press(dialog, QStringLiteral("Drucken"));
    return OutsideTools::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, ok);
}

} // namespace ReportDialogDriver
