#pragma once

#include <QAbstractItemModel>

// Sets `removing` while `model` takes rows away. A view moves its current
// row off a row being removed; a window that chooses the record itself
// afterwards passes that move over. Call before the view gets the model,
// so the flag is set before the view's selection model moves.
inline void watchRowRemoval(QAbstractItemModel *model, QObject *context, bool &removing)
{
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, context, [&removing] { removing = true; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, [&removing] { removing = false; });
}
