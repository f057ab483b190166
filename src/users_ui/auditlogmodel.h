#pragma once

#include "users/auditlogentry.h"
#include "ui/linetablemodel.h"

#include <QDateTime>

#include <optional>

// The audit trail's entries that pass the viewer's filter, one line per
// entry keyed by its id. Follows the trail's change notices: an entry
// logged while the viewer is open appears without a refresh, and the rows
// shown already stay as they are.
class AuditLogModel : public LineTableModel
{
    Q_OBJECT

public:
    // Kept on an entry's first cell for the export, which has columns the
    // table does not show.
    enum Role { OldValueRole = Qt::UserRole + 1, NewValueRole, IpAddressRole };
    static constexpr int DescriptionColumn = 6;

    struct Filter {
        QString search;
        QDateTime from;
        QDateTime to;
        std::optional<AuditEntity> entity;
        std::optional<AuditAction> action;
    };

    explicit AuditLogModel(QObject *parent = nullptr);

    static QString formatTimestamp(const QDateTime &timestamp);

    // Lists anew under this filter (one reset).
    void setFilter(const Filter &filter);

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

private:
    void scheduleUpdate();

    Filter m_filter;
    bool m_updatePending = false;
};
