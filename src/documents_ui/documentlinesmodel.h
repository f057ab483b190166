#pragma once

#include "ui/linetablemodel.h"

#include <functional>

// The read-only lines a document window shows of its booking (the
// recipient, the stay, the extras), computed by the window and computed
// again when records of the kinds they show change anywhere.
class DocumentLinesModel : public LineTableModel
{
    Q_OBJECT

public:
    using Compute = std::function<QList<Line>()>;

    DocumentLinesModel(const QStringList &headers, QList<ModelChange::Kind> shown, Compute compute,
                       QObject *parent = nullptr);

    // Follows the store's changes; without a store the lines are computed
    // once.
    void follow(DataStore *store);

    // A line of plain texts.
    static Line textLine(const QString &key, const QStringList &texts);

protected:
    QStringList headers() const override { return m_headers; }
    QList<Line> computeLines() const override { return m_compute(); }
    Touch touchedBy(const ModelChange &change) const override;

private:
    QStringList m_headers;
    QList<ModelChange::Kind> m_shown;
    Compute m_compute;
};
