#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include "model/templates.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

// Edits one invoice template: its wording, table headings, currency
// display, print and rounding options and the GiroCode data. It only
// edits: the caller reads the form back with getTemplate after OK and
// stores the record. Nothing is checked.
class InvoiceTemplateEditDialog : public QDialog
{
    Q_OBJECT

public:
    // The record is not owned and must outlive the dialog; null leaves the
    // form as built.
    explicit InvoiceTemplateEditDialog(InvoiceTemplate *invoiceTemplate, QWidget *parent = nullptr);
    ~InvoiceTemplateEditDialog() override;

    // Loads the record given at construction into the form.
    void setTemplate();
    // Writes the form, trimmed, into `target` and stamps its updated_at;
    // null does nothing.
    void getTemplate(InvoiceTemplate *target) const;

private:
    void setupUi();
    QFormLayout *addTab(const QString &title);
    QLineEdit *addLine(QFormLayout *form, const QString &label, const QString &placeholder,
                       QString InvoiceTemplate::*field);
    QPlainTextEdit *addArea(QFormLayout *form, const QString &label, const QString &placeholder,
                            QString InvoiceTemplate::*field);
    QCheckBox *addCheck(const QString &text, bool InvoiceTemplate::*field);
    void addSeparator(QFormLayout *form);

    InvoiceTemplate *m_template = nullptr;

    QComboBox *m_languageCombo = nullptr;
    QSpinBox *m_decimalPlacesSpin = nullptr;
    QSpinBox *m_giroCodeSizeSpin = nullptr;
    // Every text widget and check box with the record field it edits.
    QList<QPair<QLineEdit *, QString InvoiceTemplate::*>> m_lines;
    QList<QPair<QPlainTextEdit *, QString InvoiceTemplate::*>> m_areas;
    QList<QPair<QCheckBox *, bool InvoiceTemplate::*>> m_checks;
    QTabWidget *m_tabs = nullptr;
};
