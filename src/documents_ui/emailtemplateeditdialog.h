#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include "model/templates.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Writes one e-mail template: name, kind, language, subject, body and its
// flags, with the list of the e-mail placeholder tokens beside the body. It
// only edits: the caller reads the form back with getTemplate after Save.
class EmailTemplateEditDialog : public QDialog
{
    Q_OBJECT

public:
    // The record is not owned and must outlive the dialog; null leaves the
    // form as built.
    explicit EmailTemplateEditDialog(EmailTemplate *emailTemplate, QWidget *parent = nullptr);
    ~EmailTemplateEditDialog() override;

    // The e-mail tokens as (description, token), in their defining order.
    // A vocabulary of its own, apart from the document placeholders.
    static QList<QPair<QString, QString>> placeholderVocabulary();

    void setTemplate();
    // Writes the form, trimmed, into `target`; null does nothing.
    void getTemplate(EmailTemplate *target) const;
    // Into the subject when it has the focus, else at the body's cursor.
    void insertPlaceholder(const QString &token);

private:
    void setupUi();
    void populatePlaceholders();

    EmailTemplate *m_template = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_languageCombo = nullptr;
    QCheckBox *m_htmlCheck = nullptr;
    QCheckBox *m_defaultCheck = nullptr;
    QCheckBox *m_activeCheck = nullptr;
    QLineEdit *m_subjectEdit = nullptr;
    QPlainTextEdit *m_bodyEdit = nullptr;
    QListWidget *m_placeholderList = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};
