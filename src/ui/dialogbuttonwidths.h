#pragma once

class QPushButton;

// The style sheet gives the buttons of a button box a minimum width. Qt
// takes such a minimum instead of what the button's text needs, not as a
// floor below it, so a message box, which is made as small as its layout
// allows, cut longer texts ("Trotzdem speichern"). Each such button's
// minimum is raised to what its text needs whenever the sheet has styled it.
namespace DialogButtonWidths {

// The button's minimum width at least its size hint's, when it sits in a
// button box.
void keepTextInside(QPushButton *button);

// Every button box button of the application, as the sheet polishes it.
// Calling it again does nothing.
void installForApplication();

} // namespace DialogButtonWidths
