#pragma once

#include <QString>

// Field 86 of an MT940 statement line. German banks write it in the
// structured form: a three-digit business transaction code (some leave it
// out), then subfields
// "?00" posting text, "?10" primanota, "?20"-"?29" and "?60"-"?63" purpose
// lines, "?30" bank code or BIC, "?31" account or IBAN, "?32"-"?33" the
// counterparty's name and "?34" a return code. The purpose lines may carry
// SEPA identifiers ("EREF+", "SVWZ+", ...), each at the start of a line.
struct Mt940Information {
    bool structured = false;
    QString businessCode;
    QString postingText;
    QString primaNota;
    // The "SVWZ+" text where there is one; else the free text before the
    // first identifier; else all purpose lines.
    QString purpose;
    QString counterparty;
    QString bic;
    QString iban;
    QString returnCode;
    QString endToEndReference; // "EREF+", empty for NOTPROVIDED
    QString customerReference; // "KREF+"
    QString mandateReference;  // "MREF+"
    QString creditorId;        // "CRED+"
    QString ultimateParty;     // "ABWA+", the payer on whose behalf

    // Reads one field value as the statement holds it, line breaks and all.
    // A value not in the structured form comes back with `structured`
    // false and nothing else set.
    static Mt940Information read(const QString &value);

    // Joins lines that a bank cut to its line width: a full line was cut
    // where the width ran out, perhaps inside a word, and goes on directly;
    // a shorter one ended where its writer ended it, so a space follows.
    // The width is 27, or the longest line's when a bank writes longer
    // ones; 0 takes it from these lines.
    static QString joinLines(const QStringList &lines, qsizetype width = 0);
};
