/*
 * Sets up the look and keyboard behaviour the lists share.
 */
#include "users_ui/listtable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

void setupReadOnlyList(QTableView *table)
{
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSortingEnabled(false);
}

QHBoxLayout *listButtonRow(const QList<QPushButton *> &actions, QPushButton *close)
{
    // The row is returned without a parent; the caller must add it to its own layout.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : actions) {
        // Dialog buttons are auto-default unless told otherwise, and would take Enter while
        // focused.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    close->setDefault(true);
    row->addSpacing(16);
    row->addWidget(close);
    return row;
}
