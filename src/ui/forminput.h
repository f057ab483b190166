#pragma once

#include <QString>

// What the editors of every form take from the keyboard and the wheel.
//
// A date or time typed over a field's whole text is read as a whole once
// it is complete, not section by section: Qt's own sections would clamp a
// "31" against the month still shown and keep the old day when the first
// digit does not fit the selection. A wheel turned over a spin box, date
// field or choice that the user has not put the focus in scrolls the form
// around it and leaves the field as it is.
namespace FormInput {

// The day format of every date field: four-digit years, so that a typed
// year stays the year typed.
QString dayFormat();

// Installed once on the application; calling it again does nothing.
void installForApplication();

} // namespace FormInput
