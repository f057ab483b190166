#pragma once

// Qt repaints whole widgets for changes of state that do not change how
// they look here:
// - the sheet's ":hover" rules for the parts of a splitter, a table or a
//   list (a handle, an item) make the whole splitter or view repaint as the
//   pointer enters or leaves it; those parts follow the pointer themselves;
// - an item view repaints all its items when its window gains or loses the
//   focus, for a selection colour of inactive windows this theme does not
//   have.
// A dialog opened over the calendar thus redrew the whole calendar and its
// panel, twice. Those repaints are left out.
namespace NeedlessRepaints {

// For every widget of the application. Calling it again does nothing.
void installForApplication();

} // namespace NeedlessRepaints
