#pragma once

#include "receivables/bankstatement.h"

#include <QColor>
#include <QDialog>

#include <functional>

class DataStore;
class PaymentMethodBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class StatementLineTableModel;

// Reads a bank statement, shows which incoming lines pay which invoice or
// booking, lets the user correct that and books the matches as payments.
class BankStatementImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BankStatementImportDialog(DataStore *store, QWidget *parent = nullptr);
    ~BankStatementImportDialog() override;

    // Answers this dialog's file question instead of the system's dialog
    // (tests and the benchmark); an empty chooser brings the dialog back.
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    const BankStatementParser &parser() const { return m_parser; }

public slots:
    void onSelectFile();
    void onImport();
    void onAutoMatch();
    void onClearMatch();
    void onPreviewRow(int row, int column);
    void onTransactionSelectionChanged();
    void onFilterChanged();
    void onFilterIndexChanged(int index);
    void onSelectAllMatched();
    void onDeselectAll();
    void onManualMatch();
    void onApplyMatches();

private:
    friend class TestBankImportDialog;

    void setupUi();
    void populateTable();
    // What the table shows of a line in a column for a role.
    QVariant cell(int line, int column, int role) const;
    // The statement index of the current row, -1 for none.
    int currentLine() const;
    void updateSummary();
    void populateInvoiceCombo();
    void runMatchers();
    static QString formatDate(const QDate &date);
    QString formatAmount(double amount) const;
    static QColor statusColor(const BankTransaction &transaction);
    static QString statusText(const BankTransaction &transaction);
    static QString detailWord(const BankTransaction &transaction);
    // The invoice by its number, or the booking, a line pays or paid.
    QString targetText(const BankTransaction &transaction) const;

    DataStore *m_store = nullptr;
    FileChooser m_fileChooser;
    BankStatementParser m_parser;
    QString m_path;
    int m_shownIndex = -1;
    bool m_invoiceComboFilled = true;

    QLabel *m_fileLabel = nullptr;
    QPushButton *m_importButton = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QComboBox *m_filter = nullptr;
    QTableView *m_table = nullptr;
    StatementLineTableModel *m_rows = nullptr;
    QList<QLabel *> m_details;
    QComboBox *m_invoiceCombo = nullptr;
    QPushButton *m_manualButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_statusLabel = nullptr;
    PaymentMethodBox *m_methodBox = nullptr;
    QPushButton *m_applyButton = nullptr;
};
