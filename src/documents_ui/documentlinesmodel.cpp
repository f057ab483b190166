/*
 * Keeps a table of computed text lines current by having them computed again when a record of a
 * listed kind changes.
 */
#include "documents_ui/documentlinesmodel.h"

DocumentLinesModel::DocumentLinesModel(const QStringList &headers, QList<ModelChange::Kind> shown, Compute compute,
                                       QObject *parent)
    : LineTableModel(parent)
    , m_headers(headers)
    , m_shown(std::move(shown))
    , m_compute(std::move(compute))
{
}

void DocumentLinesModel::follow(DataStore *store)
{
    setOwnSource(!store);
    setDataStore(store);
}

LineTableModel::Line DocumentLinesModel::textLine(const QString &key, const QStringList &texts)
{
    Line line{key, {}};
    for (const QString &text : texts)
        line.cells.append(textCell(text));
    return line;
}

RecordTableModel::Touch DocumentLinesModel::touchedBy(const ModelChange &change) const
{
    // The compute function returns the whole list and does not say which record fed which line, so
    // a change is answered with everything or nothing.
    return m_shown.contains(change.kind) ? Touch::everything() : Touch::nothing();
}
