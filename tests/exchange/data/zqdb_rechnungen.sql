-- An older native data file of the old layout: the invoices in
-- "Rechnungen" (capitalised), numbers only in "nr", no payment table.
CREATE TABLE Rechnungen (id INTEGER, nr TEXT, bnr INTEGER, datum TEXT, summe, storno_date TEXT);
INSERT INTO Rechnungen VALUES
 (31, '1007', 5, '2018-05-01', '99,90', NULL),
 (32, '1008', 6, '2018-06-01', 120, '2018-06-20');
CREATE TABLE b_rechnung_pos (POS_ID INTEGER, RE_NUMBER TEXT, POS_LABEL TEXT, POS_SUMME);
INSERT INTO b_rechnung_pos VALUES (41, '1007', 'Zimmer', 99.9);
CREATE TABLE Angebote (id INTEGER, anr TEXT, bnr INTEGER, summe);
INSERT INTO Angebote VALUES (51, 'A-7', 5, 10);
