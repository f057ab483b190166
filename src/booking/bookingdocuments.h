#pragma once

#include <functional>

class DataStore;
class QWidget;
struct Booking;

// How the booking editor opens the letter and invoice editors: those live
// in an area above this one, so the program installs an opener. It runs
// the editor modally and returns true when a document was saved. Without
// an opener nothing opens.
namespace BookingDocuments {

enum class Kind { Letter, Invoice };

using Opener = std::function<bool(Kind kind, DataStore *store, const Booking &booking, QWidget *parent)>;

void setOpener(Opener opener);
bool open(Kind kind, DataStore *store, const Booking &booking, QWidget *parent);

} // namespace BookingDocuments
