#pragma once

#include "ui/cachedrecordtablemodel.h"

// The invoice templates: id, name, language and the start of the
// salutation.
class InvoiceTemplateListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit InvoiceTemplateListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QStringList buildRow(int id) const override;
    Touch touchedBy(const ModelChange &change) const override;
};

// The e-mail templates: id, name, type, language and whether it is the
// default of its type.
class EmailTemplateListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit EmailTemplateListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QStringList buildRow(int id) const override;
    Touch touchedBy(const ModelChange &change) const override;
};

// The letter layouts not marked deleted, by uid: id, name and the start of
// the header.
class LetterLayoutListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit LetterLayoutListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QStringList buildRow(int id) const override;
    Touch touchedBy(const ModelChange &change) const override;
};
