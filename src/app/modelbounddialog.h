#pragma once

class HouseSession;
class QDialog;

// Ties a dialog to the session's current model: it closes when the model
// is replaced, and that model lives at least as long as the dialog (which
// may still be inside its own save, a question open, when it goes).
void bindDialogToModel(QDialog *dialog, HouseSession &session);

// Runs a dialog made with new modally, tied as above while open (when the
// session has a model), and lets it go after.
void execBoundDialog(QDialog *dialog, HouseSession &session);
